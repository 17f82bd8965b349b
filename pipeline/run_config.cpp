/*
 * Appends a fixed suffix to the prefix as given, adding no directory or separator, so "out/a"
 * becomes "out/a_su.dx" and the descriptor file "out/a.seed".
 */
#include "run_config.h"

namespace seedtools {

OutputNames outputNames(const std::string& prefix) {
    OutputNames names;
    names.suDx = prefix + "_su.dx";
    names.viDx = prefix + "_vi.dx";
    names.epDx = prefix + "_ep.dx";
    names.hbDx = prefix + "_hb.dx";
    names.xlogpDx = prefix + "_XlogP.dx";
    names.aromDx = prefix + "_arom.dx";
    names.pocDx = prefix + "_poc.dx";
    names.seedDx = prefix + "_seed.dx";
    names.seedFile = prefix + ".seed";
    return names;
}

}  // namespace seedtools
