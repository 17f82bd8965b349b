/*
 * Narrows a run to the region around a ligand: point indices found on the whole surface drive the
 * cut of surface and seeds, the cut surface is measured, and that size can set the radius of the
 * final seed filter. The order matters, since the indices refer to the uncut surface. Without a
 * ligand the earlier steps return neutral results, but the final filter reads the ligand file
 * unconditionally, so its caller must check first.
 */
#include "ligand_stages.h"

#include "interface_seed.h"
#include "pocket_surf.h"
#include "process_pdb.h"
#include "remap_seeds.h"

#include <algorithm>
#include <iostream>

namespace seedtools {

namespace {

constexpr float kPocketCutoffA = 15.0f;
constexpr float kInterfaceCutoffA = 5.0f;
// A ligand of a few atoms reaches fewer surface points: a wider interface.
constexpr float kSmallLigandCutoffA = 8.5f;
constexpr int kSmallLigandAtoms = 3;
constexpr float kDefaultPocketSizeA = 5.0f;

// Compaction comes before the counts are read, so the edges are those of the pocket's own grid:
// counts 20, 30 and 24 at 0.5 A spacing give 10 A.
float measurePocket(const RunConfig& config, const SurfVec& surfaces) {
    VolumeDX pocket = surfaces.getSurfsDX();
    pocket.makeCompact();
    const GridGeometry& g = pocket.geometry;
    // Each edge length in float, as the grid stores them.
    const float size = std::min({static_cast<float>(g.counts[0]) * g.spacing[0],
                                 static_cast<float>(g.counts[1]) * g.spacing[1],
                                 static_cast<float>(g.counts[2]) * g.spacing[2]});
    if (config.writeDx) pocket.writeDX(config.out.pocDx);
    return size;
}

}  // namespace

float pocketSizeRadius(float pocketSize) {
    // A 16 A pocket gives 16 / 2 - 2 = 6 A; 10 A or less gives 3.0, 21 A or more 8.5.
    const double v = static_cast<double>(pocketSize) / 2.0 - 2.0;
    if (v >= 8.5) return 8.5f;
    if (v <= 3.0) return 3.0f;
    return static_cast<float>(v);
}

std::vector<int> findPocketStage(const RunConfig& config, const VolumeDX& filled, const SurfVec& surfaces,
                                 std::ostream& log, int threads) {
    if (!config.hasLigand) return {};
    log << "extract pocket region \n";
    if (config.ligandSingleCenter) return findPocket_lsc(surfaces, config.ligandPdb, filled, kPocketCutoffA);
    return findPocket(surfaces, config.ligandPdb, filled, kPocketCutoffA, log, threads);
}

std::optional<WholeSurface> cutPocketStage(const RunConfig& config, const std::vector<int>& pocket, SeedVec& seeds,
                                           SurfVec& surfaces) {
    if (!config.hasLigand) return std::nullopt;
    // Moved, not copied: the whole seeds stay linked to the whole points.
    std::optional<WholeSurface> whole(WholeSurface{std::move(surfaces), std::move(seeds)});
    // After the move the caller's lists hold nothing to rely on, so each is reset and given its
    // geometry again before it is refilled.
    surfaces.init();
    surfaces.geometry = whole->surfaces.geometry;
    surfaces.setSurfs(pocketPoints(whole->surfaces, pocket));
    seeds.init();
    seeds.geometry = whole->seeds.geometry;
    // Matches the whole seeds against the surface already cut, so it must follow setSurfs.
    seeds.setSeeds(seedsOnSurface(whole->seeds, surfaces));
    return whole;
}

float pocketSizeStage(const RunConfig& config, const SurfVec& surfaces) {
    return config.hasLigand && config.pocketSizeInterface ? measurePocket(config, surfaces) : kDefaultPocketSizeA;
}

void runLigandStage(const RunConfig& config, float pocketSize, SeedVec& seeds) {
    ProcessPDB ligand;
    ligand.ReadPDB(config.ligandPdb);
    // The size-based radius wins over the closest-seed choice, and both over the atom count, where
    // 3 atoms use 8.5 A and 4 use 5 A.
    if (config.pocketSizeInterface) {
        const float radius = pocketSizeRadius(pocketSize);
        InterfaceSeed(seeds, config.ligandPdb, radius);
        std::cout << "TEST: Prad " << radius << " maxPR " << pocketSize << "\n";
    } else if (config.selClosestLigand) {
        std::cout << "START find seed closest to ligand atoms\n";
        InterfaceSeedClosest(seeds, config.ligandPdb, kInterfaceCutoffA);
    } else if (ligand.size() > kSmallLigandAtoms) {
        std::cout << "START find interface \n";
        InterfaceSeed(seeds, config.ligandPdb, kInterfaceCutoffA);
    } else {
        InterfaceSeed(seeds, config.ligandPdb, kSmallLigandCutoffA);
    }
}

}  // namespace seedtools
