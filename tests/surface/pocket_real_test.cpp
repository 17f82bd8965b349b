/*
 * Cuts the pocket around a ligand out of a real protein surface and checks what comes out. The
 * whole surface is built once and shared read-only; tests that cut it down work on copies, because
 * the extraction shrinks the list it is given. The checks cover the pocket's reach and
 * connectedness, equal results on several threads, the seeds after remapping, and the variant that
 * looks from the ligand's centre only. Seeds are remapped after the cut, since they take their
 * order and their points from the pocket.
 */
#include "example_surface.h"
#include "grid/cout_capture.h"
#include "grid/scratch_dir.h"
#include "pocket_surf.h"
#include "remap_seeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

const std::string kFolder = std::string(EXAMPLES_DIR) + "/fkbp_1d7h_dmso/";
const std::string kLigand = kFolder + "ligand.pdb";  // DMSO, 10 HETATM records
constexpr float kReachA = 15.0f;

// FKBP12's surface and seeds around the DMSO pocket, built once.
const ExampleSurface& fkbp() {
    // Built on the first call and kept for the rest of the process. Copy its surfaces or seeds
    // before changing them, or later tests would see the changes.
    static const ExampleSurface built(kWithFilledMap | kWithSeedTable);
    return built;
}

float distance(const Surf& s, const WorldPoint& q) {
    const float dx = s.x - q[0], dy = s.y - q[1], dz = s.z - q[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Points of the list reached from its first point through 26-neighbours.
int reachedFromFirst(const SurfVec& surfaces) {
    // A flood fill with a stack. It needs at least one point, because point 0 is marked without a
    // check; the caller asserts the size first.
    std::vector<char> seen(static_cast<size_t>(surfaces.size()), 0);
    std::vector<int> todo = {0};
    seen[0] = 1;
    int reached = 1;
    while (!todo.empty()) {
        const Surf s = *surfaces.getSurf(todo.back());
        todo.pop_back();
        for (int da = -1; da <= 1; ++da) {
            for (int db = -1; db <= 1; ++db) {
                for (int dc = -1; dc <= 1; ++dc) {
                    // Negative when the surface has no point at that grid position. The offset (0,
                    // 0, 0) finds the point itself, which is already marked.
                    const int n = surfaces.getSurfIndex(s.a + da, s.b + db, s.c + dc);
                    if (n < 0 || seen[static_cast<size_t>(n)]) continue;
                    // Marked when pushed, not when popped, so a point with several reached
                    // neighbours is counted once.
                    seen[static_cast<size_t>(n)] = 1;
                    ++reached;
                    todo.push_back(n);
                }
            }
        }
    }
    return reached;
}

// Keeps the list order, so comparing two results checks the order of the points as well as their
// choice.
std::vector<int> gridIndices(const SurfVec& surfaces) {
    std::vector<int> out;
    for (const Surf& s : surfaces.getSurfs()) out.push_back(s.index);
    return out;
}

}  // namespace

TEST(FkbpPocket, IsAConnectedPatchOfTheSurfaceInReachOfTheLigand) {
    const ExampleSurface& whole = fkbp();
    ProcessPDB ligand;
    ASSERT_EQ(ligand.ReadPDB(kLigand), 1);
    std::string viewAtoms;
    std::vector<WorldPoint> views;
    {
        CoutCapture out;
        views = pocketViewPoints(ligand, std::cout);
        // The text is kept as the expected output of the extraction, which has to print the same
        // view atoms and nothing more.
        viewAtoms = out.text();
    }
    ASSERT_EQ(views.size(), 3u);
    WorldPoint centre;
    ligand.getCOG(centre[0], centre[1], centre[2]);

    SurfVec pocket = whole.surfaces;
    {
        CoutCapture out;
        PocketSurf(pocket, kLigand, whole.builder.getSurfFilled(), kReachA);
        // The only output: the three view atoms.
        EXPECT_EQ(out.text(), viewAtoms);
    }
    ASSERT_GT(pocket.size(), 100);
    // An upper bound too, since a cut that returned the whole surface would pass many of the
    // checks below.
    ASSERT_LT(pocket.size(), whole.surfaces.size() / 4);
    std::set<int> keys;
    for (const Surf& s : pocket.getSurfs()) {
        // The set refuses a key it already holds, which shows up a point listed twice.
        ASSERT_TRUE(keys.insert(s.index).second) << "repeated " << s.index;
        // A copy of a point of the whole surface, properties and seed included.
        const Surf* original = whole.surfaces.getSurf(s.a, s.b, s.c);
        ASSERT_NE(original, nullptr);
        EXPECT_EQ(s.index, original->index);
        EXPECT_EQ(s.seedIndex, original->seedIndex);
        EXPECT_TRUE(s.x == original->x && s.y == original->y && s.z == original->z);
        for (int slot = 0; slot < Surf::kSlots; ++slot) EXPECT_EQ(s.pro[slot], original->pro[slot]);
        // Only points within reach of the centre and of a view point take part.
        EXPECT_LE(distance(s, centre), kReachA);
        float nearest = distance(s, views[0]);
        // Being in reach of one view point is enough, so the smallest distance is the one to test;
        // the centre's limit above applies in addition.
        for (const WorldPoint& v : views) nearest = std::min(nearest, distance(s, v));
        EXPECT_LE(nearest, kReachA);
    }
    // Growth and widening only ever add neighbours of pocket points.
    EXPECT_EQ(reachedFromFirst(pocket), pocket.size());
    // Lookup by grid position has to give places in the shortened list, not those of the whole
    // surface.
    EXPECT_EQ(pocket.getSurfIndex(pocket.getSurf(0)->a, pocket.getSurf(0)->b, pocket.getSurf(0)->c), 0);
}

TEST(FkbpPocket, TheViewsLookedFromOnSeveralThreadsFindTheSamePointsInTheSameOrder) {
    const ExampleSurface& whole = fkbp();
    const VolumeDX& filled = whole.builder.getSurfFilled();
    std::ostringstream log;
    // The single-threaded result is the reference. Comparing the vectors whole makes order count
    // as well as content.
    const std::vector<int> one = findPocket(whole.surfaces, kLigand, filled, kReachA, log, 1);
    ASSERT_GT(one.size(), 100u);
    for (int threads : {2, 3, 4}) {
        EXPECT_EQ(findPocket(whole.surfaces, kLigand, filled, kReachA, log, threads), one) << threads << " threads";
    }
}

TEST(FkbpPocket, RemappedSeedsAreThePocketsSeedsInPocketOrder) {
    const ExampleSurface& whole = fkbp();
    SurfVec pocket = whole.surfaces;
    SeedVec seeds = whole.seeds;
    // Each seed tagged with its first position, to see that data travel along.
    for (int i = 0; i < seeds.size(); ++i) seeds.getSeed(i)->setcAcR({i}, {});
    {
        CoutCapture out;
        PocketSurf(pocket, kLigand, whole.builder.getSurfFilled(), kReachA);
    }
    // Runs on the finished pocket, from which the remaining seeds and their new numbering follow.
    remapSeeds(seeds, pocket);

    // Expected: the seeds of the whole surface on pocket points, in pocket order.
    std::vector<int> expected;
    // The outer loop runs over the pocket, so the expected numbers come out in pocket order and
    // not in the seeds' old order.
    for (const Surf& s : pocket.getSurfs()) {
        for (int i = 0; i < whole.seeds.size(); ++i) {
            int a, b, c;
            whole.seeds.getABC(a, b, c, i);
            if (a == s.a && b == s.b && c == s.c) expected.push_back(i);
        }
    }
    ASSERT_GT(expected.size(), 50u);
    ASSERT_EQ(seeds.size(), static_cast<int>(expected.size()));
    int withSeed = 0;
    for (const Surf& s : pocket.getSurfs()) withSeed += s.getSeedIndex() >= 0;
    // Equal counts mean that no pocket point still carries the index of a dropped seed.
    EXPECT_EQ(withSeed, seeds.size());
    for (int i = 0; i < seeds.size(); ++i) {
        const Seed& seed = *seeds.getSeed(i);
        const Seed& before = whole.seeds.getSeeds()[static_cast<size_t>(expected[static_cast<size_t>(i)])];
        ASSERT_TRUE(seed.cA);
        // Element 0 is the count, so the tag set before the cut is element 1. It shows that this
        // is the expected seed, with its data.
        EXPECT_EQ((*seed.cA)[1], expected[static_cast<size_t>(i)]);
        EXPECT_TRUE(seed.ex == before.ex && seed.ey == before.ey && seed.ez == before.ez);
        const Surf* point = seed.getSurf();
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->getSeedIndex(), i);
        // Compares addresses: the seed must point into the pocket's own list, not at an equal
        // point of the whole surface. The pocket therefore has to outlive any use of that pointer.
        EXPECT_EQ(point, pocket.getSurf(point->a, point->b, point->c));
        EXPECT_EQ(seeds.getSeedIndex(point->a, point->b, point->c), i);
    }
}

TEST(FkbpPocket, CentreOnlyExtractionEqualsReadingTheOneAtomFileAndWritesNoFile) {
    const ExampleSurface& whole = fkbp();
    ProcessPDB ligand;
    ASSERT_EQ(ligand.ReadPDB(kLigand), 1);
    float x, y, z;
    ligand.getCOG(x, y, z);
    // The one-line ligand a centre-only extraction stands for.
    ScratchDir elsewhere;
    char line[96];
    // The three %8.3f fields fill columns 31 to 54, where the PDB format keeps coordinates, so the
    // centre is rounded to three decimals. The record takes 81 characters with its newline and
    // fits the buffer.
    std::snprintf(line, sizeof line,
                  "ATOM      1  X   XXX -   1    %8.3f%8.3f%8.3f  1.00 00.00           X  \n", x, y, z);
    const std::string oneAtom = elsewhere.write("one_atom.pdb", line);
    SurfVec expected = whole.surfaces;
    {
        CoutCapture out;
        PocketSurf(expected, oneAtom, whole.builder.getSurfFilled(), kReachA);
        EXPECT_EQ(out.text(), "");
    }

    ScratchDir work;
    const std::filesystem::path before = std::filesystem::current_path();
    // A file written under a relative name would land in this empty directory. The working
    // directory belongs to the whole process, so it is restored before the scratch directory goes
    // out of scope.
    std::filesystem::current_path(work.file(""));
    SurfVec pocket = whole.surfaces;
    {
        CoutCapture out;
        PocketSurf_lsc(pocket, kLigand, whole.builder.getSurfFilled(), kReachA);
        EXPECT_EQ(out.text(), "");
    }
    std::filesystem::current_path(before);
    EXPECT_TRUE(std::filesystem::is_empty(work.file("")));

    ASSERT_GT(pocket.size(), 100);
    EXPECT_EQ(gridIndices(pocket), gridIndices(expected));
}
