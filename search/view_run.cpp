/*
 * Runs one view from file names to finished files. Output names and ligands are settled first,
 * then the outputs are guarded against the inputs, the inputs read and each protein checked
 * against its seeds. A single comparison feeds the table, the moved structures, the script and the
 * picture. New files are staged and put in place together by one commit at the end, and the
 * summary is printed after that.
 */
#include "view_run.h"

#include "chain_names.h"
#include "comparison_view.h"
#include "fatal_error.h"
#include "output_guard.h"
#include "pair_table.h"
#include "protein_file.h"
#include "pymol_render.h"
#include "pymol_script.h"
#include "pymol_text.h"
#include "replace_file.h"
#include "seed_reader.h"
#include "view_pdb_files.h"

#include <cstdio>
#include <filesystem>
#include <iterator>

namespace seedtools {

namespace {

// A protein with no atom this close to any seed was not the one the seed
// file's grid was made around.
constexpr double kRegionRadiusA = 10.0;
// Seeds lie on their protein's surface: a protein near them whose surface
// does not carry most of them (another structure, another frame) is not theirs.
constexpr double kSurfaceToleranceA = 3.0;
// Whole percent, so that the test in requireSameRegion stays in integers.
constexpr int kCarriedPercent = 80;

// Reads a seed file and passes a failure on with the command's name in front and its status
// unchanged.
std::vector<SEED> readPocket(const std::string& path) {
    std::vector<SEED> seeds;
    try {
        readSeed(path.c_str(), seeds);
    } catch (const FatalError& error) {
        // On standard error, with the other messages of view.
        throw FatalError("seedsearch view: " + error.message, error.status, FatalError::Stream::Err);
    }
    return seeds;
}

// Refuses a protein that does not fit the seeds, in two steps: one atom near any seed, then enough
// seeds on the surface. Both must be in the frame of their own files, so this has to run on
// unmoved coordinates.
void requireSameRegion(const std::vector<SEED>& seeds, const std::string& seedPath,
                       const std::vector<ATOMStruct>& atoms, const std::string& proteinPath) {
    // A pocket without seeds has nothing to test; anyAtomNearSeeds would find nothing and the
    // protein would be refused.
    if (seeds.empty()) return;
    // This also stops a protein without atoms, so the surface count below has at least one sphere
    // to measure from.
    if (!anyAtomNearSeeds(seeds, atoms, kRegionRadiusA)) {
        throw FatalError("seedsearch view: protein file " + proteinPath + " has no atom within 10 A of any seed of " +
                             seedPath + ": it is not the protein that seed file was made from\n",
                         1, FatalError::Stream::Err);
    }
    const int carried = seedsOnAccessibleSurface(seeds, atoms, kSurfaceToleranceA);
    // Multiplied out to avoid rounding: of 50 seeds, 40 carried gives 4000 < 4000 and passes,
    // while 39 gives 3900 and is refused.
    if (carried * 100 < kCarriedPercent * static_cast<int>(seeds.size())) {
        throw FatalError("seedsearch view: the surface of protein file " + proteinPath + " carries " +
                             std::to_string(carried) + " of the " + std::to_string(seeds.size()) + " seeds of " +
                             seedPath + " (within 3 A of its solvent-accessible surface), fewer than 80 %: it is "
                             "not the protein that seed file was made from\n",
                         1, FatalError::Stream::Err);
    }
}

void nameChains(std::vector<ATOMStruct>& protein, const std::string& chainsPath, const std::string& proteinPath) {
    // With no chain file the first test ends the condition and nothing is read. Otherwise any
    // positive result is enough, so atoms without a counterpart do not cause a refusal.
    if (chainsPath.empty() || carryChainNames(protein, readProteinFile(chainsPath, "chain file")) > 0) return;
    throw FatalError("seedsearch view: chain file " + chainsPath + " has no atom where an atom of protein file " +
                         proteinPath + " lies: it is not the structure that protein was made from\n",
                     1, FatalError::Stream::Err);
}

// `path` as the script is to name it when run in `folder`: relative where
// both lie below one top folder (a project tree moved whole still works),
// else absolute.
std::string scriptPathOf(const std::string& path, const std::string& folder) {
    namespace fs = std::filesystem;
    // Both paths are made absolute and have links resolved in the same way, because
    // lexically_relative below compares text alone. The weak form accepts a path whose last parts
    // do not exist yet, such as a new output folder.
    const fs::path target = fs::weakly_canonical(fs::absolute(path));
    const fs::path base = fs::weakly_canonical(fs::absolute(folder.empty() ? "." : folder));
    // The component after the root: "work" for /work/p/a.pqr, and empty for the root itself.
    const auto top = [](const fs::path& p) { return std::next(p.begin()) == p.end() ? fs::path() : *std::next(p.begin()); };
    const fs::path relative = target.lexically_relative(base);
    // From folder /work/out, /work/p/a.pqr becomes ../p/a.pqr, whereas /data/a.pqr has another top
    // folder and stays absolute.
    if (relative.empty() || top(target) != top(base)) return target.string();
    return relative.string();
}

std::string fixed3(double value) {
    char text[64];
    // snprintf cuts a text longer than the buffer instead of writing past its end.
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Used for the outputs, which share the script's folder, so their bare names are enough there.
std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The ligand given, else the ligand.pdb a prepared set keeps beside its
// protein, else none.
std::string ligandOf(const std::string& given, const std::string& proteinPath) {
    // A ligand that was named is returned untested, so a wrong name fails when it is read instead
    // of being replaced by the default.
    if (!given.empty()) return given;
    const std::filesystem::path beside = std::filesystem::path(proteinPath).parent_path() / "ligand.pdb";
    // With an error code the test does not throw; a folder that cannot be searched counts as
    // having no ligand.
    std::error_code error;
    return std::filesystem::is_regular_file(beside, error) ? beside.string() : "";
}

}  // namespace

// Throws FatalError for a refused protein or chain file. Returns normally when PyMOL is not found,
// with a note on err, since the other files are complete.
void runView(const ViewOptions& options, std::ostream& out, std::ostream& err) {
    const std::string& prefix = options.outPrefix;
    const std::string pairsPath = prefix + "_pairs.tsv";
    const std::string superposedPath = prefix + "_superposed.pdb";
    const std::string seedsPath = prefix + "_seeds.pdb";
    const std::string ligandBPath = prefix + "_ligand_b.pdb";
    const std::string scriptPath = prefix + ".pml";
    const std::string picturePath = prefix + ".png";
    const std::string folder = std::filesystem::path(scriptPath).parent_path().string();
    // Resolved before the guard below, so that a ligand found beside its protein is protected like
    // one named on the command line.
    const std::string ligandA = ligandOf(options.ligandA, options.proteinA);
    const std::string ligandB = ligandOf(options.ligandB, options.proteinB);
    // Pocket A is not moved, so the script names its protein and ligand where they stand; for
    // pocket B it names the moved copies written here.
    const PymolScriptFiles files{scriptPathOf(options.proteinA, folder),
                                 fileName(superposedPath),
                                 fileName(seedsPath),
                                 ligandA.empty() ? "" : scriptPathOf(ligandA, folder),
                                 ligandB.empty() ? "" : fileName(ligandBPath),
                                 fileName(picturePath)};
    // Refused before anything is read or written.
    requireScriptSafe(prefix, "the output prefix");
    // Pocket B's own file names need no such check, as the script's file list holds the copies
    // instead, whose names come from the prefix.
    requireScriptSafe(files.proteinA, "the protein file name");
    requireScriptSafe(files.ligandA, "the ligand file name");
    const OutputGuard guard("seedsearch view",
                            {pairsPath, superposedPath, seedsPath, ligandBPath, scriptPath, picturePath});
    // Without this, "--protein-b run_superposed.pdb -o run" would name one file as both input and
    // output.
    guard.refuseAsInput(options.seedsA, "the seed file of pocket A");
    guard.refuseAsInput(options.seedsB, "the seed file of pocket B");
    guard.refuseAsInput(options.proteinA, "the protein file of pocket A");
    guard.refuseAsInput(options.proteinB, "the protein file of pocket B");
    if (!ligandA.empty()) guard.refuseAsInput(ligandA, "the ligand file of pocket A");
    if (!ligandB.empty()) guard.refuseAsInput(ligandB, "the ligand file of pocket B");
    if (!options.chainsA.empty()) guard.refuseAsInput(options.chainsA, "the chain file of pocket A");
    if (!options.chainsB.empty()) guard.refuseAsInput(options.chainsB, "the chain file of pocket B");

    const std::vector<SEED> seedsA = readPocket(options.seedsA);
    const std::vector<SEED> seedsB = readPocket(options.seedsB);
    std::vector<ATOMStruct> proteinA = readProteinFile(options.proteinA);
    std::vector<ATOMStruct> proteinB = readProteinFile(options.proteinB);
    // Must come before the comparison and the writing of protein B, which both take their chain
    // names from these atoms.
    nameChains(proteinA, options.chainsA, options.proteinA);
    nameChains(proteinB, options.chainsB, options.proteinB);
    // Read only to refuse, before anything is written, a file PyMOL would not load.
    if (!ligandA.empty()) readProteinFile(ligandA, "ligand file");
    // Ligand B's atoms are kept because they are written out moved; ligand A's were read above for
    // the check alone.
    const std::vector<ATOMStruct> ligandAtomsB =
        ligandB.empty() ? std::vector<ATOMStruct>() : readProteinFile(ligandB, "ligand file");
    requireSameRegion(seedsA, options.seedsA, proteinA, options.proteinA);
    requireSameRegion(seedsB, options.seedsB, proteinB, options.proteinB);

    // The outputs below all draw on this one view, so their pairs, seed numbers and transform
    // agree.
    const ComparisonView view = viewComparison(seedsA, seedsB, proteinA, proteinB, options.match);

    const PairTableSource source{options.seedsA,
                                 options.seedsB,
                                 options.proteinA,
                                 options.proteinB,
                                 static_cast<int>(seedsA.size()),
                                 static_cast<int>(seedsB.size()),
                                 options.match};
    // Written all or none: a disk that fills up part way leaves the earlier
    // run's files together, not some of them beside new ones.
    StagedFiles written;
    written.stage(pairsPath, "the pair table",
                  [&](std::ostream& file) { writePairTable(view, seedsA, seedsB, source, file); });
    // The staged path is kept because the picture is rendered before the file gets its final name.
    const std::string newSuperposed =
        written.stage(superposedPath, "the superposed protein",
                      [&](std::ostream& file) { writeMovedProtein(proteinB, view.superposition.transform, file); });
    const std::string newSeeds = written.stage(seedsPath, "the seed pseudo-atoms", [&](std::ostream& file) {
        writeSeedPseudoAtoms(seedsA, seedsB, view, file);
    });
    const std::string newLigandB =
        ligandB.empty() ? ""
                        : written.stage(ligandBPath, "the superposed ligand", [&](std::ostream& file) {
                              writeMovedProtein(ligandAtomsB, view.superposition.transform, file);
                          });
    // This script names the final files, so it can be run once commit has put them in place; the
    // rendering below needs a variant with the staged names.
    written.stage(scriptPath, "the PyMOL script",
                  [&](std::ostream& file) { writePymolScript(files, view, options.match.T, options.quality, file); });
    // Has to stand between staging and commit: the staged files must exist to be drawn, and an
    // exception from a failed run leaves commit unreached.
    const std::string rendered =
        options.picture ? renderPymolPicture(folder,
                                             [&](std::ostream& file, const std::string& pictureName) {
                                                 // The picture is of the new files, not yet in place.
                                                 PymolScriptFiles rendering = files;
                                                 // Bare names rely on the staged files standing in
                                                 // the folder given to renderPymolPicture.
                                                 rendering.superposed = fileName(newSuperposed);
                                                 rendering.seeds = fileName(newSeeds);
                                                 if (!ligandB.empty()) rendering.ligandB = fileName(newLigandB);
                                                 rendering.picture = pictureName;
                                                 writePymolScript(rendering, view, options.match.T, options.quality, file);
                                             })
                        : "";
    // Empty means that no picture was asked for or that PyMOL is missing; either way there is
    // nothing to add. A picture must be adopted before commit to join the others.
    if (!rendered.empty()) written.adopt(rendered, picturePath, "the picture");
    written.commit();

    const Superposition& fit = view.superposition;
    out << view.pairs.size() << " pairs of " << seedsA.size() << " and " << seedsB.size() << " seeds; rmsd "
        << fixed3(fit.rmsdA) << " A, " << fit.pairsWithin2A << " pairs within 2 A\n";
    out << "wrote " << pairsPath << ", " << superposedPath << ", " << seedsPath << ", "
        << (ligandB.empty() ? "" : ligandBPath + ", ") << scriptPath << '\n';
    // Tested before the empty path, so that --no-picture is not reported as a missing PyMOL.
    if (!options.picture) return;
    if (rendered.empty()) {
        err << "seedsearch view: no pymol on PATH (Debian package pymol): " << picturePath
            << " not rendered; the other files are written\n";
        return;
    }
    out << "picture: " << picturePath << '\n';
}

}  // namespace seedtools
