/*
 * Carries a pocket search from its command line to its files. The parser takes out the search's
 * own options and leaves the rest to parseCommandLine; the run then finds the pockets, matches
 * them to the molecule's atoms and describes the best ones one after another. The order matters:
 * output names are checked before anything is written, each pseudo-ligand is written before its
 * description starts, and the table follows the descriptions because they supply its seed counts.
 */
#include "pockets_run.h"

#include "apbs2dx.h"
#include "command_line.h"
#include "fatal_error.h"
#include "low_confidence.h"
#include "molecule_stage.h"
#include "parallel_loop.h"
#include "task_pool.h"
#include "pipeline.h"
#include "pocket_core.h"
#include "pocket_outputs.h"
#include "replace_file.h"
#include "residue_chains.h"
#include "seed_vec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace seedtools {

namespace fs = std::filesystem;

namespace {

// Atoms this close to a buried probe line the pocket, Angstrom: a probe
// stands where a ligand atom would, and ligand and protein atoms touch at
// about 3.5 to 4 A.
constexpr double kLiningAtomA = 4.0;

// Returns the error instead of throwing it, so that callers write `throw refusal(...)` and the
// compiler sees that the path ends there.
FatalError refusal(const std::string& program, const std::string& text) {
    return FatalError(program + " error for " + text + "\n" + pocketsHelpText(program), -1);
}

// std::from_chars skips no blanks and takes no plus sign, and the whole text must be used up: "12"
// passes, while "", "+5", "12x" and a number too large for int are refused.
int wholeNumber(const std::string& program, const std::string& option, const std::string& text, int least) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end || value < least) {
        throw refusal(program, option + " " + text + ": a whole number of at least " + std::to_string(least) +
                                   " is needed");
    }
    return value;
}

// Shared by the list of output files and the run itself, so the overwrite check sees the names
// that are really written. Prefix out/run and rank 3 give out/run_pocket3.
std::string pocketPrefix(const std::string& prefix, int rank) { return prefix + "_pocket" + std::to_string(rank); }

// The name `path` has from `folder`, for a file that refers to another.
std::string relativeTo(const std::string& path, const std::string& folder) {
    // Both sides are made absolute and normalised first, because lexically_relative compares paths
    // as text only. From folder out, data/m.mol2 becomes ../data/m.mol2. An empty folder means the
    // current directory.
    const fs::path from = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder)).lexically_normal();
    return fs::absolute(path).lexically_normal().lexically_relative(from).generic_string();
}

// For out/run this is out; for a bare run it is empty, which relativeTo reads as the current
// directory.
std::string folderOf(const std::string& path) { return fs::path(path).parent_path().string(); }

// An output that names an input would destroy what the run reads.
void refuseOutputOverInput(const PocketsSettings& settings) {
    const RunConfig& c = settings.describe;
    std::vector<std::string> inputs = {c.smolDx, c.mol2File};
    // Optional inputs count only when their flag is set; otherwise the run was given no such file.
    if (c.hasPot) inputs.push_back(c.potDx);
    if (c.hasPqr) inputs.push_back(c.pqrFile);
    if (c.hasXlogp) inputs.push_back(c.xlogpFile);
    if (c.hasPdb) inputs.push_back(c.pdbFile);
    if (!settings.lowConfidenceFile.empty()) inputs.push_back(settings.lowConfidenceFile);
    if (!settings.chainsFile.empty()) inputs.push_back(settings.chainsFile);
    for (const std::string& output : pocketsOutputFiles(settings)) {
        for (const std::string& input : inputs) {
            std::error_code ec;
            // Comparing the paths as text works even for files that do not exist yet;
            // fs::equivalent also catches two names that lead to one file through a link. With the
            // error code it returns false instead of throwing when the files cannot be compared.
            const bool same = fs::absolute(output).lexically_normal() == fs::absolute(input).lexically_normal() ||
                              fs::equivalent(output, input, ec);
            if (same) throw FatalError("Refused: the output " + output + " would overwrite the input " + input + "\n", 1);
        }
    }
}

// The residues with an atom within kLiningAtomA of one of the pocket's probes,
// in chain, number and name order.
std::vector<LiningResidue> liningResidues(const FoundPocket& pocket, const std::vector<ATOMStruct>& atoms) {
    // The probes in cubic cells of the reach, so that each atom meets only
    // the probes of the 27 cells about it.
    std::map<std::array<long long, 3>, std::vector<std::size_t>> cells;
    // Floor, not a plain cast, keeps the cells equally wide across zero: x = -1 falls in cell -1
    // and x = 1 in cell 0, where truncation would put both in cell 0 and make it twice as wide.
    const auto cellOf = [](double x, double y, double z) {
        return std::array<long long, 3>{static_cast<long long>(std::floor(x / kLiningAtomA)),
                                        static_cast<long long>(std::floor(y / kLiningAtomA)),
                                        static_cast<long long>(std::floor(z / kLiningAtomA))};
    };
    for (std::size_t i = 0; i < pocket.probes.size(); ++i) {
        const auto& p = pocket.probes[i];
        cells[cellOf(p[0], p[1], p[2])].push_back(i);
    }
    std::set<LiningResidue> found;
    for (const ATOMStruct& atom : atoms) {
        // The cell edge equals the reach, so a probe within reach is at most one cell away along
        // each axis: an atom at x = 7.9 is in cell 1 and a probe at 11.8, 3.9 A away, in cell 2.
        // Enlarging the reach without the cells would lose residues.
        const std::array<long long, 3> home = cellOf(atom.x, atom.y, atom.z);
        bool near = false;
        for (long long di = -1; di <= 1 && !near; ++di) {
            for (long long dj = -1; dj <= 1 && !near; ++dj) {
                for (long long dk = -1; dk <= 1 && !near; ++dk) {
                    const auto cell = cells.find({home[0] + di, home[1] + dj, home[2] + dk});
                    if (cell == cells.end()) continue;
                    for (std::size_t i : cell->second) {
                        const auto& p = pocket.probes[i];
                        const double dx = p[0] - atom.x, dy = p[1] - atom.y, dz = p[2] - atom.z;
                        // Squared distances save the root; a probe at exactly 4 A still counts.
                        // One such probe settles the atom, and `near` then ends the three outer
                        // loops too.
                        if (dx * dx + dy * dy + dz * dz <= kLiningAtomA * kLiningAtomA) {
                            near = true;
                            break;
                        }
                    }
                }
            }
        }
        // Several atoms of one residue insert the same entry, and the set keeps one. Its ordering
        // also gives the result its order.
        if (near) found.insert({atom.chainID, atom.resSeq, atom.resName});
    }
    return {found.begin(), found.end()};
}

// The seed count of a labelled seed file: its first line.
int seedCountOf(const std::string& path) {
    std::ifstream in(path);
    std::string label, colon;
    int count = -1;
    // Reads two words, a separate separator and the number, as in "word word : 42". A file that
    // cannot be opened fails the same test, as the first extraction already fails.
    if (!(in >> label >> label >> colon >> count) || count < 0) {
        throw FatalError("The seed file " + path + " that was just written does not start with its seed count\n", 1);
    }
    return count;
}

// Runs seeddesc on the pocket's pseudo-ligand, its log in a file of its own.
int describePocket(const PocketsSettings& settings, const std::string& prefix, const std::string& ligand) {
    // A copy, so that one pocket's ligand and names do not carry over into the next description.
    RunConfig config = settings.describe;
    config.hasLigand = true;
    config.ligandPdb = ligand;
    config.outPrefix = prefix;
    // The copied settings still hold the run's own output names; they have to follow the pocket's
    // prefix.
    config.out = outputNames(prefix);
    std::ostringstream text;
    // Redirects std::cout for the whole process, so pockets are described one at a time. The old
    // buffer must be put back before `text` goes out of scope, or std::cout would be left pointing
    // at a destroyed buffer.
    std::streambuf* console = std::cout.rdbuf(text.rdbuf());
    int status = 0;
    try {
        text << outputEcho(config);
        status = runSeeddesc(config);
    } catch (...) {
        // The console comes back first, then the log is written, so what was printed before the
        // failure is kept; the exception then goes on to the caller.
        std::cout.rdbuf(console);
        replaceFile(prefix + ".log", "the pocket's description log", [&](std::ostream& out) { out << text.str(); });
        throw;
    }
    std::cout.rdbuf(console);
    // Written whatever the status, so a description that ends with an error code leaves its log as
    // well.
    replaceFile(prefix + ".log", "the pocket's description log", [&](std::ostream& out) { out << text.str(); });
    return status;
}

}  // namespace

std::string pocketsHelpText(const std::string& program) {
    return "Usage: " + program +
           " -s MAP_smol.dx -mol2 MOLECULE.mol2 -o PREFIX [seeddesc's options but -l and -sf] [--top K]\n"
           "       [--min-points N] [--core N] [--chains-from PDB] [--low-confidence FILE] [--find-only]\n"
           "Finds the binding pockets on the whole surface of the molecule, ranks them by score and\n"
           "describes each of the best K as seeddesc describes a ligand's pocket.\n"
           "  --top K               pockets written, best first (default 10)\n"
           "  --min-points N        pockets lined by fewer surface points are dropped (default 30)\n"
           "  --core N              describe each pocket from its N most buried probes about its\n"
           "                        deepest one (a ligand-sized pseudo-ligand) instead of all of them\n"
           "  --chains-from PDB     the residues' chains from the atoms at the same places in PDB (a\n"
           "                        prepared set's protein.pdb) where the molecule's files name none\n"
           "  --low-confidence FILE residues of low model confidence (scripts/prepare's\n"
           "                        low_confidence.tsv); a pocket lined mostly by them is marked low\n"
           "  --find-only           the table, the points and the script, without describing the pockets\n"
           "Writes PREFIX.tsv, PREFIX_pockets.pdb, PREFIX_pockets.pml and, per pocket K,\n"
           "PREFIX_pocketK.pdb (its pseudo-ligand), PREFIX_pocketK.seed and PREFIX_pocketK.log.\n";
}

PocketsCommandLine parsePocketsCommandLine(const std::vector<std::string>& args) {
    PocketsCommandLine result;
    const std::string program = args.empty() ? "seedpockets" : args[0];
    // The program name keeps its place at index 0 for parseCommandLine.
    std::vector<std::string> rest = {program};
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue =
            arg == "--top" || arg == "--min-points" || arg == "--low-confidence" || arg == "--core" ||
            arg == "--chains-from";
        // Checked once here, so that each ++i below stays within args. The next argument is taken
        // as the value even when it looks like an option: in "--top --core", wholeNumber refuses
        // "--core".
        if (takesValue && i + 1 >= args.size()) throw refusal(program, arg + ": a value is needed");
        if (arg == "--top") {
            result.settings.top = wholeNumber(program, arg, args[++i], 1);
        } else if (arg == "--min-points") {
            result.settings.finder.minPoints = wholeNumber(program, arg, args[++i], 1);
        } else if (arg == "--core") {
            result.settings.coreProbes = wholeNumber(program, arg, args[++i], 1);
        } else if (arg == "--chains-from") {
            result.settings.chainsFile = args[++i];
        } else if (arg == "--low-confidence") {
            result.settings.lowConfidenceFile = args[++i];
        } else if (arg == "--find-only") {
            result.settings.findOnly = true;
        } else if (arg == "-h" || arg == "--help") {
            // Arguments after this one are not looked at, but earlier ones have been checked
            // already: "--top 0 -h" is refused, "-h --top 0" shows the help.
            result.help = true;
            return result;
        } else {
            // Anything unknown here, misspelt options included, is left for parseCommandLine to
            // judge.
            rest.push_back(arg);
        }
    }
    const CommandLine parsed = parseCommandLine(rest);
    if (parsed.help) {
        result.help = true;
        return result;
    }
    result.settings.describe = parsed.config;
    if (parsed.config.hasLigand) throw refusal(program, "-l: the pockets are found on the whole surface, not given");
    if (parsed.config.hasSeedDxInput) throw refusal(program, "-sf: every pocket is described to its seed file");
    return result;
}

std::vector<std::string> pocketsOutputFiles(const PocketsSettings& settings) {
    const std::string& prefix = settings.describe.outPrefix;
    std::vector<std::string> files = {prefix + ".tsv", prefix + "_pockets.pdb", prefix + "_pockets.pml"};
    // Lists names up to `top`, since the check runs before the number of pockets is known. With
    // the default of 10 that is 3 + 30 names, or 3 + 10 with --find-only.
    for (int rank = 1; rank <= settings.top; ++rank) {
        const std::string p = pocketPrefix(prefix, rank);
        files.push_back(p + ".pdb");
        if (settings.findOnly) continue;
        files.push_back(p + ".seed");
        files.push_back(p + ".log");
    }
    return files;
}

int runSeedpockets(const PocketsSettings& settings, std::ostream& log) {
    refuseOutputOverInput(settings);
    const RunConfig& config = settings.describe;
    const std::string& prefix = config.outPrefix;
    const std::string folder = folderOf(prefix);
    // Names the script cannot carry are refused before any file is written.
    const std::string moleculeName = relativeTo(config.mol2File, folder);
    const std::string pointsName = relativeTo(prefix + "_pockets.pdb", folder);
    // The returned literals are dropped: these two calls are made only for the exception they may
    // throw. writePocketScript quotes the names again when it writes them.
    pythonQuoted(moleculeName, "the molecule's file name");
    pythonQuoted(pointsName, "the pockets' file name");
    const int threads = resolveThreadCount(config.jobs);
    // The threads of every parallel loop of the run, made once.
    TaskPool pool(threads);
    const LowConfidence lowConfidence = settings.lowConfidenceFile.empty()
                                            ? LowConfidence()
                                            : readLowConfidence(settings.lowConfidenceFile);

    SeedVec seeds;
    SurfVec surfaces;
    Apbs2DX builder;
    // The builder is handed the addresses of both lists, so they are declared before it and
    // outlive it.
    builder.setSeedVec(&seeds);
    builder.setSurfVec(&surfaces);
    builder.readaccLig(config.smolDx);
    builder.calSurf(1);
    // Checked after the surface step and before the search, so an empty surface ends the run with
    // an error rather than as a run that found no pockets.
    if (seeds.size() == 0) {
        throw FatalError("The accessibility map " + config.smolDx + " holds no surface to search for pockets\n", 1);
    }
    builder.calSurfFilled();
    // The search reads the builder's filled volume, so clear() must wait until it has returned.
    // `surfaces` is needed again when the points are written.
    const std::vector<FoundPocket> found = findPockets(builder.getSurfFilled(), surfaces, settings.finder, threads);
    builder.clear();
    log << "POCKETS FOUND: " << found.size() << "\n";

    ProcessPDB molecule = readMoleculeAtoms(config);
    completeMolecule(config, molecule, readPqrRecords(config));
    // Has to come before liningResidues: the chain is part of a residue's identity there, and the
    // confidence verdict is given on those residues.
    if (!settings.chainsFile.empty()) takeChainsFrom(settings.chainsFile, molecule.atoms);

    std::vector<PocketRow> rows;
    // Stops at whichever runs out first, the pockets or `top`. The rows point into `found`, which
    // is not changed again, so the pointers hold until the last file is written.
    for (std::size_t i = 0; i < found.size() && static_cast<int>(i) < settings.top; ++i) {
        PocketRow row;
        row.rank = static_cast<int>(i) + 1;
        row.pocket = &found[i];
        row.residues = liningResidues(found[i], molecule.atoms);
        row.confidence = settings.lowConfidenceFile.empty() ? "-" : lowConfidence.verdict(row.residues);
        // A core size of 0 asks for as many probes as the pocket has, that is, the whole pocket.
        row.ligandProbes = pocketCore(found[i], settings.coreProbes > 0 ? static_cast<std::size_t>(settings.coreProbes)
                                                                        : found[i].probes.size());
        rows.push_back(std::move(row));
    }
    for (PocketRow& row : rows) {
        const std::string p = pocketPrefix(prefix, row.rank);
        replaceFile(p + ".pdb", "the pocket's pseudo-ligand", [&](std::ostream& out) { writePocketLigand(out, row); });
        // The pseudo-ligand is written even with --find-only. The row then keeps seeds at -1 and
        // an empty seed file name, which the table prints as dashes.
        if (settings.findOnly) continue;
        log << "DESCRIBE POCKET " << row.rank << " (log in " << p << ".log)\n";
        const int status = describePocket(settings, p, p + ".pdb");
        // The first description that fails ends the run with its status. Files of the pockets done
        // so far stay, but the table, points and script are not written.
        if (status != 0) return status;
        // Only valid after a successful description, which writes the seed file. These two fields
        // are why the loop takes its rows by non-const reference.
        row.seeds = seedCountOf(p + ".seed");
        row.seedFile = relativeTo(p + ".seed", folder);
    }
    // Also reached when no pocket was found: the table is then just its header, the points file
    // just END, and the run still returns 0.
    replaceFile(prefix + ".tsv", "the pocket table", [&](std::ostream& out) { writePocketTable(out, rows); });
    replaceFile(prefix + "_pockets.pdb", "the pockets' points",
                [&](std::ostream& out) { writePocketPoints(out, rows, surfaces); });
    replaceFile(prefix + "_pockets.pml", "the pockets' PyMOL script",
                [&](std::ostream& out) { writePocketScript(out, moleculeName, pointsName, rows); });
    log << "WROTE " << rows.size() << " POCKETS TO " << prefix << ".tsv\n";
    return 0;
}

}  // namespace seedtools
