#include "pipeline.h"

#include "apbs2dx.h"
#include "description_record.h"
#include "fatal_error.h"
#include "ligand_stages.h"
#include "molecule_stage.h"
#include "output_guard.h"
#include "parallel_loop.h"
#include "task_pool.h"
#include "regular_file.h"
#include "process_local.h"
#include "replace_file.h"
#include "labelled_seed_file.h"
#include "seed_distances.h"
#include "seed_file.h"
#include "seed_selection.h"
#include "lattice_seed_selection.h"
#include "process_pdb.h"
#include "seed_vec.h"
#include "surf_vec.h"
#include "surface_adjacency.h"
#include "surface_pieces.h"
#include "visibility.h"
#include "volume_dx.h"
#include "zernike_descriptor.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

namespace seedtools {

namespace {

// Bin width of the seeds' visibility histograms.
constexpr float kVisHistBinWidth = 0.1f;

// Times the stages of a run when asked to.
class StageClock {
public:
    explicit StageClock(StageTimes* times) : times_(times), last_(Clock::now()) {}

    // Ends the stage that ran since the previous lap.
    void lap(const std::string& stage) {
        if (!times_) return;
        const Clock::time_point now = Clock::now();
        times_->seconds.emplace_back(stage, std::chrono::duration<double>(now - last_).count());
        last_ = now;
    }

private:
    using Clock = std::chrono::steady_clock;
    StageTimes* times_;
    Clock::time_point last_;
};

// One property of the surface: its slot, whether the run maps it, and the
// DX file it is written to with -dx.
struct PropertyRow {
    int slot;
    bool enabled;
    const std::string* dxFile;
};

// Grid rows in the order the grids are written.
std::vector<PropertyRow> gridRows(const RunConfig& config) {
    return {{0, true, &config.out.suDx},
            {4, true, &config.out.viDx},
            {3, config.hasPot, &config.out.epDx},
            {5, true, &config.out.hbDx},
            {6, config.hasXlogp, &config.out.xlogpDx},
            {7, config.aromaticity, &config.out.aromDx}};
}

// Property rows in the order they are described.
std::vector<PropertyRow> descriptorRows(const RunConfig& config) {
    return {{0, true, nullptr},
            {3, config.hasPot, nullptr},
            {5, true, nullptr},
            {6, config.hasXlogp, nullptr},
            {7, config.aromaticity, nullptr},
            {4, config.visDescriptors, nullptr}};
}

// A map without a surface leaves nothing to describe, and the stages after
// it would blame the ligand or the selection: say what is wrong with the map.
// The builder's mask holds 0 where the map is solvent (exactly 1).
void requireSurface(const RunConfig& config, const Apbs2DX& builder, const SeedVec& seeds) {
    if (seeds.size() > 0) return;
    const int n = builder.accDX.size();
    const double* mask = builder.accDX.getGrid();
    int solvent = 0;
    for (int p = 0; p < n; ++p) solvent += mask[p] == 0.0 ? 1 : 0;
    std::string why;
    if (solvent == 0) {
        why = "none of its values is 1 (solvent); all equal or all NaN, say";
    } else if (solvent == n) {
        why = "all of its values are 1 (solvent): it holds no molecule";
    } else {
        why = "no solvent point (value 1) touches the molecule away from the map's border";
    }
    throw FatalError("The accessibility map " + config.smolDx + " holds no surface: " + why + "\n", 1);
}

// Reads the molecule and the maps, builds the surface and its seeds, and
// makes the Zernike tables. These stages touch nothing in common, so they run
// side by side; a failure is reported as a run of them one after the other
// meets it first: the molecule's (which names the atom file at fault) before
// the maps'. Only the molecule's readers print. Only the solvent mask of the
// maps is kept after the surface is built, in place of the interior mask: a
// whole map is held about twice at most (each of the two maps, when they are
// read side by side).
void readInputs(const RunConfig& config, TaskPool& pool, ProcessPDB& molecule, Apbs2DX& builder, SeedVec& seeds,
                SurfVec& surfaces, ZernikeDescriptor& descriptor) {
    pool.run("molecule", [&](std::ostream&) {
        molecule = readMoleculeAtoms(config);
        completeMolecule(config, molecule, readPqrRecords(config));
    });
    pool.run("surface", [&](std::ostream&) {
        builder.readaccLig(config.smolDx);
        builder.calSurf(1);
        requireSurface(config, builder, seeds);
        builder.calSurfFilled();
        // Pocket extraction re-links the seeds through this table, which
        // must still describe the seeds' first surface points.
        seeds.mapSeedABC();
        surfaces.mapSurfABC();
    });
    pool.run("potential", [&](std::ostream&) {
        if (config.hasPot) builder.readpotLig(config.potDx);
    });
    pool.run("Zernike tables", [&](std::ostream&) { descriptor.Init(config.zernikeOrder); });
    pool.wait(std::cout);
}

// The visibility of what reaches the output with a ligand: the values of the
// pocket's points and the seeds around the histograms' centres, made on the
// whole surface the pocket was cut from (the values near the pocket's edge
// read seeds beyond it) and copied onto the pocket's points. Returns the
// snapshot the histograms count, of the whole surface's seeds.
VisibilitySnapshot pocketVisibility(const RunConfig& config, const VisibilityShell& shell, const VolumeDX& filled,
                                    WholeSurface& whole, const std::vector<int>& pocket, const SeedVec& centres,
                                    SurfVec& surfaces, int threads) {
    VisibilityNeeds needs;
    needs.points = pocket;
    needs.histogramRadiusA = config.visRadius;
    for (int i = 0; i < centres.size(); ++i) {
        std::array<int, 3> at{};
        centres.getABC(at[0], at[1], at[2], i);
        needs.centres.push_back(at);
    }
    Visibility::SurfVisFor(shell, filled, whole.seeds, whole.surfaces, needs, threads);
    for (int k = 0; k < surfaces.size(); ++k) {
        const Surf& from = *whole.surfaces.getSurf(pocket[static_cast<std::size_t>(k)]);
        surfaces.getSurf(k)->setPro(from.getPro(4), 4);
    }
    return VisibilitySnapshot(whole.seeds, kVisHistBinWidth, config.visRadius);
}

// With -dx, the grid of every mapped property. The grids themselves are made
// again, one at a time, when the seeds are described: the surface's property
// values do not change in between.
void writePropertyGrids(const RunConfig& config, const SurfVec& surfaces) {
    if (!config.writeDx) return;
    for (const PropertyRow& row : gridRows(config)) {
        if (row.enabled) surfaces.getSurfsDX(row.slot).writeDX(*row.dxFile);
    }
}

void selectByInterval(const RunConfig& config, SeedVec& seeds) {
    std::cout << "START select seed by Interval: "
              << static_cast<float>(config.seedInterval) * seeds.geometry.spacing[0] << " Angstroms ( every "
              << config.seedInterval << " seed point )\n";
    std::cout << "REDUCE SEED SIZE FROM: " << seeds.size() << " ";
    SelSeedByInterval(seeds, config.seedInterval);
    std::cout << " TO: " << seeds.size() << "\n";
}

// The lattice is fixed to the ligand's atoms where there is a ligand (the
// pocket is about it), else to the molecule's atoms from the -q file.
std::vector<std::array<double, 3>> latticeAnchors(const RunConfig& config) {
    ProcessPDB atoms;
    if (config.hasLigand) {
        atoms.ReadPDB(config.ligandPdb);
    } else if (config.hasPqr) {
        atoms.ReadPQR_detail(config.pqrFile);
    }
    std::vector<std::array<double, 3>> anchors;
    for (const std::vector<ATOMStruct>& records : {atoms.getATOM(), atoms.getHETATM()}) {
        for (const ATOMStruct& atom : records) anchors.push_back({atom.x, atom.y, atom.z});
    }
    return anchors;
}

void selectByLattice(const RunConfig& config, SeedVec& seeds) {
    const std::vector<std::array<double, 3>> anchors = latticeAnchors(config);
    std::cout << "START select seed by lattice: " << static_cast<float>(config.seedInterval) * seeds.geometry.spacing[0]
              << " Angstroms\n";
    std::cout << "REDUCE SEED SIZE FROM: " << seeds.size() << " ";
    SelSeedByLattice(seeds, config.seedInterval, anchors);
    std::cout << " TO: " << seeds.size() << "\n";
}

void selectBySurfaceAtoms(const RunConfig& config, SeedVec& seeds) {
    std::cout << "START select seed by close surface Atom" << 2 << "\n";
    std::cout << "REDUCE SEED SIZE FROM: " << seeds.size() << " ";
    SelSeedByAtm_from_PQR(seeds, config.pqrFile, config.surfAtomDist);
    std::cout << " TO: " << seeds.size() << "\n";
}

// A selection that keeps no seed leaves nothing to describe; an empty seed
// file would pass for a result.
void requireSeeds(const SeedVec& seeds, const std::string& why) {
    if (seeds.size() == 0) throw FatalError("No seed to describe: " + why + "; no seed file is written\n", 1);
}

void printSeedSummary(const RunConfig& config, const SeedVec& seeds) {
    for (int i = 0; i < seeds.size(); ++i) {
        int a, b, c;
        seeds.getABC(a, b, c, i);
        std::cout << a << " " << b << " " << c << "\n";
    }
    const GridGeometry& g = seeds.geometry;
    std::cout << "SEED PARA: " << g.counts[0] << " " << g.counts[1] << " " << g.counts[2] << " " << g.spacing[0] << " "
              << g.spacing[1] << " " << g.spacing[2] << " " << g.centre[0] << " " << g.centre[1] << " " << g.centre[2]
              << "\n";
    std::cout << "LZDrad: " << config.LZDrad << "\n";
}

void describeSeeds(const RunConfig& config, const SurfVec& surfaces, SeedVec& seeds,
                   const ZernikeDescriptor& descriptor, int threads, StageClock& clock) {
    std::vector<PropertyRow> rows;
    std::vector<int> slots;
    for (const PropertyRow& row : descriptorRows(config)) {
        if (!row.enabled) continue;
        rows.push_back(row);
        slots.push_back(row.slot);
    }
    // The descriptors change no value of these slots on the surface.
    const std::vector<ValueBox> boxes = surfaces.valueBoxes(slots);
    // The frame of every property's grid, for the compaction figures.
    VolumeDX frame;
    frame.setGeometry(surfaces.geometry);
    // Each property is described on the window of its grid that the seeds'
    // cubes read. Properties whose windows together hold no more points than
    // one whole grid, the memory a property took on the whole grid, share one
    // loop over all their seeds: on a pocket all of them do, and the threads
    // wait for one another once rather than once per property.
    const GridBox box = descriptorBox(seeds, config.LZDrad);
    const std::size_t wholeGrid = static_cast<std::size_t>(std::max(surfaces.geometry.size(), 0));
    const std::size_t together = std::max<std::size_t>(1, box.size() > 0 ? wholeGrid / box.size() : rows.size());
    const int n = seeds.size();
    for (std::size_t first = 0; first < rows.size(); first += together) {
        const std::size_t end = std::min(rows.size(), first + together);
        // The windows are filled side by side: each is a fresh block of memory.
        std::vector<std::unique_ptr<ProcessLocal>> locals(end - first);
        runParallelLoop(static_cast<int>(locals.size()), threads, [&](int k, int) {
            const int slot = rows[first + static_cast<std::size_t>(k)].slot;
            locals[static_cast<std::size_t>(k)] = std::make_unique<ProcessLocal>(
                slot, seeds, PropertyWindow{box, surfaces.windowValues(slot, box)}, descriptor, config.LZDrad);
        });
        runParallelLoop(static_cast<int>(locals.size()) * n, threads,
                        [&](int item, int) { locals[static_cast<std::size_t>(item / n)]->describe(item % n); });
        for (std::size_t r = first; r < end; ++r) {
            ProcessLocal& local = *locals[r - first];
            local.finish(seeds);
            local.SaveInvs(seeds, rows[r].slot);
            frame.printCompact(boxes[r]);
            clock.lap("descriptors of property " + std::to_string(rows[r].slot));
        }
    }
}

void writeSeedFile(const RunConfig& config, const SeedVec& seeds, const ProcessPDB& molecule, int threads) {
    std::cout << "PRINTING SEEDS\n";
    replaceFile(config.out.seedFile, "the seed descriptor file", [&](std::ostream& out) {
        // Without a ligand the whole surface is described, and every seed
        // lists the atoms and residues close to it.
        if (config.hasLigand) {
            printSeeds(out, seeds, threads);
        } else {
            printSeeds(out, seeds, molecule, threads);
        }
        writeDescriptionRecord(out, descriptionRecord(config));
    });
    if (config.hasLigand) std::cout << "I am ok here\n";
}

// Checked before anything is read: every input is a regular file (a device
// never ends, a FIFO blocks), and none is a file this run writes, since each
// output is replaced whole and the input it overwrote would be lost.
void checkInputFiles(const RunConfig& config) {
    const OutputNames& out = config.out;
    std::vector<std::string> outputs;
    if (!config.hasSeedDxInput) outputs.push_back(out.seedFile);
    if (config.writeDx) {
        outputs.insert(outputs.end(), {out.suDx, out.viDx, out.hbDx, out.seedDx});
        if (config.hasPot) outputs.push_back(out.epDx);
        if (config.hasXlogp) outputs.push_back(out.xlogpDx);
        if (config.aromaticity) outputs.push_back(out.aromDx);
        if (config.hasLigand) outputs.push_back(out.pocDx);
    }
    const OutputGuard guard("seeddesc", outputs, 1, FatalError::Stream::Out);
    const struct {
        const char* option;
        const std::string& path;
        bool given;
        bool read;
    } inputs[] = {{"-s", config.smolDx, true, true},          {"-mol2", config.mol2File, true, true},
                  {"-d", config.potDx, config.hasPot, true},    {"-p", config.pdbFile, config.hasPdb, false},
                  {"-q", config.pqrFile, config.hasPqr, true},  {"-l", config.ligandPdb, config.hasLigand, true},
                  {"-xlp", config.xlogpFile, config.hasXlogp, true},
                  {"-sf", config.seedDxInput, config.hasSeedDxInput, false}};
    for (const auto& input : inputs) {
        if (!input.given) continue;
        guard.refuseAsInput(input.path, std::string("the ") + input.option + " file");
        const std::string notRegular = input.read ? whyNotRegularFile(input.path) : "";
        if (!notRegular.empty()) throw FatalError(std::string(input.option) + " " + input.path + ": " + notRegular + "\n", 1);
    }
}

}  // namespace

int runSeeddesc(const RunConfig& config, StageTimes* times) {
    checkInputFiles(config);
    StageClock clock(times);
    const int threads = resolveThreadCount(config.jobs);
    ProcessPDB molecule;
    SeedVec seeds;
    SurfVec surfaces;
    Apbs2DX builder;
    builder.setSeedVec(&seeds);
    builder.setSurfVec(&surfaces);
    ZernikeDescriptor descriptor;
    std::vector<int> pocket;
    std::optional<WholeSurface> whole;
    std::optional<VisibilitySnapshot> visibility;
    std::optional<SurfaceAdjacency> adjacency;
    std::vector<int> pieces;
    // Made after everything its tasks touch, so that it is gone, its threads
    // ended, before any of that is.
    TaskPool pool(threads);

    readInputs(config, pool, molecule, builder, seeds, surfaces, descriptor);
    clock.lap("molecule, maps and surface");

    // The pocket search reads only the surface points' positions and the
    // mask. Its messages and its failure come after the potential's sign and
    // the visibility shell have spoken, so they wait in its report.
    VolumeDX filled = builder.getSurfFilled();
    pool.run("pocket search", [&](std::ostream& log) {
        pocket = findPocketStage(config, filled, surfaces, log, threads);
        whole = cutPocketStage(config, pocket, seeds, surfaces);
    });
    const TaskPool::Report search = pool.finish();
    // With a ligand only the pocket's points take the potential's sign: no
    // other point reaches the output.
    if (config.hasPot) {
        builder.calSurfPot();
        builder.potDX.clear();
    }
    const VisibilityShell shell(filled, whole ? whole->seeds : seeds, config.visRadius);
    search.write(std::cout);
    clock.lap("pocket search");

    // Without a ligand every seed of the surface is described: the whole
    // surface's visibility is needed, and made at once.
    if (!config.hasLigand) {
        Visibility::SurfVis(shell, filled, seeds, surfaces, threads);
        visibility.emplace(seeds, kVisHistBinWidth, config.visRadius);
        builder.clear();
        filled.clear();
        clock.lap("visibility");
    }
    const float pocketSize = pocketSizeStage(config, surfaces);
    clock.lap("pocket");

    // No stage before reads the atoms' properties, and only the points of the
    // pocket and their seeds reach the output: they alone are mapped. The
    // atom list serves nothing after this (the seed file names atoms and
    // residues through the molecule's tables), so the mapping takes it over.
    // The property grids are written before the seeds are chosen, so a run
    // that asks for them maps every seed of the pocket first, and makes the
    // visibility for all of them. Otherwise the mapping and the visibility
    // wait for the chosen seeds: the mapping gives each seed the atoms and
    // residues near it, and the seed selection reads neither the properties
    // nor these lists, so only the chosen seeds need them (24 of 3320 on the
    // DMSO pocket); the visibility histograms are counted about them alone.
    const bool gridsFirst = config.writeDx || config.hasSeedDxInput;
    const auto visibilityOfPocket = [&] {
        if (!whole) return;
        visibility.emplace(pocketVisibility(config, shell, filled, *whole, pocket, seeds, surfaces, threads));
        // The solvent mask and the whole surface have served their last use.
        whole.reset();
        builder.clear();
        filled.clear();
    };
    const auto mapAtoms = [&] { mapAtomProperties(config, std::move(molecule.atoms), surfaces, seeds, threads); };
    if (gridsFirst) {
        visibilityOfPocket();
        mapAtoms();
        clock.lap("atom properties");
        writePropertyGrids(config, surfaces);
        clock.lap("property grids");
        // -sf stops after the property grids, by design without a seed file.
        if (config.hasSeedDxInput) throw FatalError("", -1);
    }

    if (config.selByAtom) {
        selectBySurfaceAtoms(config, seeds);
        requireSeeds(seeds, "no surface seed lies within the -sa distance of an atom of " + config.pqrFile);
    } else if (config.selByLattice) {
        selectByLattice(config, seeds);
    } else {
        selectByInterval(config, seeds);
    }
    if (config.hasLigand) {
        runLigandStage(config, pocketSize, seeds);
        requireSeeds(seeds, "no seed of the pocket lies at the interface of the ligand in " + config.ligandPdb);
    }
    clock.lap("seed selection");

    // Three stages touch nothing in common: the pocket's visibility reads the
    // whole surface and writes slot 4 of the pocket's points; the atom
    // mapping writes the other slots and the seeds' atom lists; the surface's
    // links and its pieces read positions only.
    pool.run("visibility of the pocket", [&](std::ostream&) { visibilityOfPocket(); });
    pool.run("links", [&](std::ostream&) {
        adjacency.emplace(surfaceAdjacency(surfaces, threads));
        pieces = surfacePieces(*adjacency);
    });
    pool.run("atom properties", [&](std::ostream&) {
        if (!gridsFirst) mapAtoms();
    });
    pool.wait(std::cout);
    // A walk along the surface cannot join seeds on separate pieces of it
    // (cavities inside a whole protein): keep the seeds of the main piece,
    // with the atom lists the mapping gave them.
    keepSeedsOnMainPiece(seeds, surfaces, pieces);
    mapDistBtwSeeds(seeds, surfaces, *adjacency, threads);
    clock.lap("visibility, distances between seeds and atom properties");
    GenVisHist(seeds, *visibility, threads);
    clock.lap("visibility histograms");
    if (config.writeDx) seeds.getSeedsDX().writeDX(config.out.seedDx);

    printSeedSummary(config, seeds);
    clock.lap("seed grid");
    describeSeeds(config, surfaces, seeds, descriptor, threads, clock);
    writeSeedFile(config, seeds, molecule, threads);
    clock.lap("seed file");
    return 0;
}

}  // namespace seedtools
