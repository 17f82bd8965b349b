/*
 * Turns the run's settings into one line of option text, numbers first and then a flag for each
 * switch that holds, or into an empty string without lattice selection.
 */
#include "description_record.h"

#include <charconv>

namespace seedtools {

namespace {

// The shortest text that reads back as the same float: the radius as given
// ("6.1", not the digits of its double).
std::string floatText(float value) {
    // The shortest form of a float fits easily in 32 characters, so the error code is not read. No
    // terminating zero is written, hence the end pointer below.
    char buffer[32];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

}  // namespace

std::string descriptionRecord(const RunConfig& config) {
    if (!config.selByLattice) return "";
    std::string text = "-lat -si " + std::to_string(config.seedInterval);
    text += " -rad " + floatText(config.LZDrad);
    text += " -ord " + std::to_string(config.zernikeOrder);
    // Ligand switches count only with a ligand. Interval 3, radius 6.1, order 15 and a potential
    // give "-lat -si 3 -rad 6.1 -ord 15 -d".
    const struct {
        bool set;
        const char* option;
    } switches[] = {{config.hasPot, "-d"},
                    {config.hasXlogp, "-xlp"},
                    {config.aromaticity, "-ar"},
                    {config.visDescriptors, "-vis"},
                    {config.hasLigand, "-l"},
                    {config.hasLigand && config.selClosestLigand, "-lsel"},
                    {config.hasLigand && config.ligandSingleCenter, "-lsc"},
                    {config.hasLigand && config.pocketSizeInterface, "-lcs"}};
    for (const auto& s : switches) {
        if (s.set) text += std::string(" ") + s.option;
    }
    return text;
}

}  // namespace seedtools
