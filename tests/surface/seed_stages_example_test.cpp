/*
 * Runs the seed stages on an example protein pocket and checks mostly properties that must hold
 * for whatever seeds come out, not stored results. The first test sends one seed collection and
 * its surface through visibility, histograms, two selections and distances, each stage working on
 * what the previous one left. The second computes visibility for a whole surface and, on a
 * separate copy, only for what the pocket needs, then demands identical values for the requested
 * points and histograms.
 */
#include "example_surface.h"
#include "grid/cout_capture.h"
#include "interface_seed.h"
#include "pocket_surf.h"
#include "process_pdb.h"
#include "seed_distances.h"
#include "seed_selection.h"
#include "visibility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

// The seed stages in the driver's order on the FKBP12 pocket map with its
// DMSO ligand, checked against what each stage promises.
TEST(SeedStagesOnTheFkbpPocket, VisibilitySelectionInterfaceAndDistances) {
    const std::string folder = std::string(EXAMPLES_DIR) + "/fkbp_1d7h_dmso/";
    ExampleSurface example(kWithFilledMap | kWithSeedTable);
    SeedVec& seeds = example.seeds;
    SurfVec& surfaces = example.surfaces;
    Apbs2DX& builder = example.builder;
    // Taken before any selection, because the later stages shrink the collection and are measured
    // against this number.
    const int allSeeds = seeds.size();
    ASSERT_GT(allSeeds, 1000);

    {
        CoutCapture out;
        Visibility::SurfVis_lig(builder.getSurfFilled(), 4.8f, seeds, surfaces);
        EXPECT_EQ(out.text(),
                  "readjusting radius from 4.8 to 5.5\n"
                  "readjusting radius from 4.8 to 5.5\n"
                  "readjusting radius from 4.8 to 5.5\n");
    }
    int openSeeds = 0;
    for (const Surf& s : surfaces.getSurfs()) {
        ASSERT_GE(s.getPro(4), 0.0);
        ASSERT_LE(s.getPro(4), 1.0);
        // Slot 4 holds the visibility, a fraction from 0 to 1. Points without a seed are left out
        // of this count.
        openSeeds += s.seedIndex >= 0 && s.getPro(4) > 0.0 ? 1 : 0;
    }
    EXPECT_GT(openSeeds, allSeeds / 2);

    GenVisHist(seeds, 0.1f, 4.8f);
    for (const Seed& s : seeds.getSeeds()) {
        ASSERT_TRUE(s.visHist);
        // Bins of width 0.1 over 0 to 1 make ten; element 0 stores that count, so the array has 11
        // elements and the bins start at index 1.
        ASSERT_EQ(s.visHist->size(), 11u);
        EXPECT_EQ((*s.visHist)[0], 10.0f);
        float counted = 0;
        for (size_t k = 1; k < 11; ++k) counted += (*s.visHist)[k];
        // Every seed counts itself unless its own value is 1.
        if (s.getPro(4) < 1.0) {
            EXPECT_GE(counted, 1.0f);
        }
    }

    SelSeedByInterval(seeds, 5);
    ASSERT_GT(seeds.size(), 20);
    ASSERT_LT(seeds.size(), allSeeds / 5);
    int carrying = 0;
    // A dropped seed must also be cleared from its surface point. A stale seedIndex would make
    // this count exceed the collection size, while the loop below catches links that carry a wrong
    // number.
    for (const Surf& s : surfaces.getSurfs()) carrying += s.seedIndex >= 0 ? 1 : 0;
    EXPECT_EQ(carrying, seeds.size());
    for (int i = 0; i < seeds.size(); ++i) {
        int a, b, c;
        seeds.getABC(a, b, c, i);
        ASSERT_EQ(seeds.getSeedIndex(a, b, c), i);
        ASSERT_EQ(surfaces.getSurf(a, b, c)->seedIndex, i);
        // A neighbouring seed would have been removed with this one.
        for (int j = 0; j < i; ++j) {
            int p, q, r;
            seeds.getABC(p, q, r, j);
            // The largest offset along one axis decides: (1, 1, 0) gives 1, a direct neighbour,
            // and fails; (2, 0, 0) gives 2 and passes.
            EXPECT_GT(std::max({std::abs(a - p), std::abs(b - q), std::abs(c - r)}), 1);
        }
    }

    // Independent count of the interface: seed points closer than 5 A to a
    // ligand atom (the file holds HETATM records only).
    ProcessPDB ligand;
    ligand.ReadPDB(folder + "ligand.pdb");
    // With no ATOM records, the loop over HETATM records below covers the whole ligand.
    ASSERT_EQ(ligand.ATOMsize(), 0);
    ASSERT_GT(ligand.HETATMsize(), 0);
    // Must be counted before InterfaceSeed runs, since that call removes the seeds that are too
    // far away.
    int near = 0;
    for (const Seed& s : seeds.getSeeds()) {
        float x, y, z;
        s.getXYZ(x, y, z);
        bool close = false;
        for (const ATOMStruct& atom : ligand.getHETATM()) {
            const float dx = x - atom.x, dy = y - atom.y, dz = z - atom.z;
            close = close || std::sqrt(dx * dx + dy * dy + dz * dz) < 5.0f;
        }
        near += close ? 1 : 0;
    }
    ASSERT_GT(near, 3);
    InterfaceSeed(seeds, folder + "ligand.pdb", 5.0f);
    ASSERT_EQ(seeds.size(), near);

    mapDistBtwSeeds(seeds, surfaces);
    const int n = seeds.size();
    for (int i = 0; i < n; ++i) {
        const CountedFloats& di = seeds.getSeeds()[static_cast<size_t>(i)].dbtwSeed;
        ASSERT_TRUE(di);
        // Element 0 is the number of seeds and the distance to seed k sits at k + 1, so n seeds
        // need n + 1 elements.
        ASSERT_EQ(di->size(), static_cast<size_t>(n) + 1);
        EXPECT_EQ((*di)[0], static_cast<float>(n));
        EXPECT_EQ((*di)[static_cast<size_t>(i) + 1], 0.0f);
        int a, b, c;
        seeds.getABC(a, b, c, i);
        for (int k = 0; k < n; ++k) {
            const float d = (*di)[static_cast<size_t>(k) + 1];
            // The distance from i to k must equal the one from k to i exactly, without a
            // tolerance.
            EXPECT_EQ(d, (*seeds.getSeeds()[static_cast<size_t>(k)].dbtwSeed)[static_cast<size_t>(i) + 1]);
            int p, q, r;
            seeds.getABC(p, q, r, k);
            // One step moves at most one point along each axis.
            EXPECT_GE(d, static_cast<float>(std::max({std::abs(a - p), std::abs(b - q), std::abs(c - r)})));
        }
    }
}

// The visibility of the DMSO pocket alone, as a run with the ligand needs it:
// its points, and the histograms about every fifth seed on them, against the
// whole surface's visibility, bit for bit, on one and two threads.
TEST(SeedStagesOnTheFkbpPocket, PocketVisibilityEqualsTheWholeSurfaceRun) {
    const std::string ligand = std::string(EXAMPLES_DIR) + "/fkbp_1d7h_dmso/ligand.pdb";
    for (int threads : {1, 2}) {
        // Visibility is written into the surface points, so the two runs need separate surfaces.
        // Building both anew for each thread count keeps values of the previous pass out of the
        // comparison.
        ExampleSurface whole(kWithFilledMap | kWithSeedTable), part(kWithFilledMap | kWithSeedTable);
        CoutCapture out;
        Visibility::SurfVis_lig(whole.builder.getSurfFilled(), 4.8f, whole.seeds, whole.surfaces, threads);

        const VolumeDX filled = part.builder.getSurfFilled();
        VisibilityNeeds needs;
        needs.points = findPocket(part.surfaces, ligand, filled, 15.0f, std::cout, 1);
        needs.histogramRadiusA = 4.8f;
        std::vector<int> centreSeeds;
        for (size_t k = 0; k < needs.points.size(); ++k) {
            const Surf& p = *part.surfaces.getSurf(needs.points[k]);
            // Takes every fifth position in the point list, and only if that point carries a seed;
            // a point without one is skipped, not replaced by the next.
            if (p.seedIndex < 0 || k % 5 != 0) continue;
            centreSeeds.push_back(p.seedIndex);
            // Centres are given as grid indices, whereas needs.points holds indices into the
            // surface list.
            needs.centres.push_back({p.a, p.b, p.c});
        }
        ASSERT_GT(needs.points.size(), 1000u);
        // The pocket must stay below half of the surface, or the comparison would say little about
        // a partial run.
        ASSERT_LT(needs.points.size(), static_cast<size_t>(part.surfaces.size() / 2));
        // The radius has to match both histogramRadiusA and the whole-surface run; otherwise the
        // values are not comparable.
        const VisibilityShell shell(filled, part.seeds, 4.8f);
        Visibility::SurfVisFor(shell, filled, part.seeds, part.surfaces, needs, threads);

        for (int t : needs.points) {
            ASSERT_EQ(part.surfaces.getSurf(t)->getPro(4), whole.surfaces.getSurf(t)->getPro(4)) << "point " << t;
        }
        // Built after both visibility runs, because the histograms are made from the values those
        // runs write.
        const VisibilitySnapshot wholeSnapshot(whole.seeds, 0.1f, 4.8f), partSnapshot(part.seeds, 0.1f, 4.8f);
        for (const std::array<int, 3>& c : needs.centres) {
            ASSERT_EQ(partSnapshot.histogramAt(c[0], c[1], c[2]), wholeSnapshot.histogramAt(c[0], c[1], c[2]));
        }
        // The seeds far from the pocket were left alone.
        int unscanned = 0;
        for (int s = 0; s < part.seeds.size(); ++s) {
            // Counts seeds that are 0 here but not in the whole run. A seed whose true visibility
            // is 0 is not counted, so the total can only understate how many were left alone.
            unscanned += part.seeds.getSeeds()[static_cast<size_t>(s)].getPro(4) == 0.0 &&
                                 whole.seeds.getSeeds()[static_cast<size_t>(s)].getPro(4) != 0.0
                             ? 1
                             : 0;
        }
        EXPECT_GT(unscanned, part.seeds.size() / 4);
    }
}

}  // namespace
