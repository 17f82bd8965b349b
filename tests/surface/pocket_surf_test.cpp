#include "fatal_error.h"
#include "grid/cout_capture.h"
#include "grid/scratch_dir.h"
#include "pocket_surf.h"
#include "remap_seeds.h"
#include "seed_vec.h"
#include "structure/structure_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

using Index3 = std::array<int, 3>;

// A surface laid out by hand on a grid centred on the world origin, with its
// solvent mask, and a ligand of one atom at the origin: the only view point
// and the centre are then that atom.
struct Scene {
    SurfVec surfaces;
    VolumeDX filled;
    ScratchDir dir;
    std::string ligand;

    Scene(Index3 counts, std::array<float, 3> spacing) {
        surfaces.geometry = {{counts[0], counts[1], counts[2]}, {spacing[0], spacing[1], spacing[2]}, {0, 0, 0}};
        filled = zeroGrid(surfaces.geometry);
        ligand = dir.write("ligand.pdb", pdbAtom("ATOM", 1, "C1", ' ', "LIG", 'A', 1, 0, 0, 0));
    }
    void solvent(const Index3& p) { filled.getGrid()[surfaces.geometry.key(p[0], p[1], p[2])] = 1.0; }
    // A solvent-side surface point lies on a solvent voxel; an interior one does not.
    void surface(const Index3& p, bool solventSide) {
        Surf s;
        float x, y, z;
        surfaces.geometry.worldPosition(p[0], p[1], p[2], x, y, z);
        s.init(x, y, z, p[0], p[1], p[2], static_cast<int>(surfaces.geometry.key(p[0], p[1], p[2])));
        surfaces.pushSurf(s);
        if (solventSide) solvent(p);
    }
    std::vector<Index3> extract(float cutoffA) {
        PocketSurf(surfaces, ligand, filled, cutoffA);
        std::vector<Index3> out;
        for (const Surf& s : surfaces.getSurfs()) out.push_back({s.a, s.b, s.c});
        return out;
    }
};

// On a 21^3 grid of 1 A (index 10 = world 0): S five steps out along -x, N1
// one step beside it, N2 two steps beside it, inside the molecule X behind S
// and C at a corner of S, a point on the view point itself, which has no
// direction, and T as near as S along +x, whose direction cell comes later.
// Pushed in grid order.
const Index3 kX = {4, 10, 10}, kC = {4, 11, 11}, kN1Other = {5, 9, 10}, kS = {5, 10, 10}, kN1 = {5, 11, 10},
             kN2 = {5, 12, 10}, kOnView = {10, 10, 10}, kT = {15, 10, 10};

void addLineOfPoints(Scene& scene, bool secondNeighbour) {
    scene.surface(kX, false);
    scene.surface(kC, false);
    if (secondNeighbour) scene.surface(kN1Other, true);
    scene.surface(kS, true);
    scene.surface(kN1, true);
    scene.surface(kN2, true);
    scene.surface(kOnView, true);
    scene.surface(kT, true);
}

// The growth step as a fixed point, by brute force: a pocket point whose
// neighbourhood (grid distance below 2, itself included) holds more than two
// entries of the whole visible list brings every visible point of that
// neighbourhood in; repeated over the whole pocket until nothing changes.
std::set<int> growDirect(const SurfList& surfs, const std::vector<int>& visible, int start) {
    std::set<int> pocket = {start};
    for (bool changed = true; changed;) {
        changed = false;
        for (int i : std::set<int>(pocket)) {
            const Surf& p = surfs[static_cast<size_t>(i)];
            std::vector<int> collected;
            for (int j : visible) {
                const Surf& q = surfs[static_cast<size_t>(j)];
                const int sq = (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b) + (p.c - q.c) * (p.c - q.c);
                if (std::sqrt(static_cast<float>(sq)) < 2.0f) collected.push_back(j);
            }
            if (collected.size() <= 2) continue;
            for (int j : collected) changed = pocket.insert(j).second || changed;
        }
    }
    return pocket;
}

// The growth's list, order included, as its rule reads: for each pocket entry
// in turn, met for the first time, when its 3x3x3 block holds more than two
// visible entries, the entries of the block not yet moved move, in
// visible-list order, to the end of the pocket.
std::vector<int> growInOrder(const SurfList& surfs, const std::vector<int>& visible, const std::vector<int>& starts) {
    std::vector<bool> moved(visible.size(), false);
    std::set<int> grown;
    std::vector<int> pocket = starts;
    for (size_t k = 0; k < pocket.size(); ++k) {
        if (!grown.insert(pocket[k]).second) continue;
        const Surf& p = surfs[static_cast<size_t>(pocket[k])];
        std::vector<size_t> block;
        for (size_t j = 0; j < visible.size(); ++j) {
            const Surf& q = surfs[static_cast<size_t>(visible[j])];
            if (std::abs(p.a - q.a) <= 1 && std::abs(p.b - q.b) <= 1 && std::abs(p.c - q.c) <= 1) block.push_back(j);
        }
        if (block.size() <= 2) continue;
        for (size_t j : block) {
            if (moved[j]) continue;
            moved[j] = true;
            pocket.push_back(visible[j]);
        }
    }
    return pocket;
}

}  // namespace

TEST(PocketViewPoints, ManyAtomsGiveTheFarthestPairAndTheCentralAtomFewGiveTheCentre) {
    // Nine atoms on the x axis, listed so that the farthest pair is x = 8
    // (second record) and x = 0 (third), and the centre x = 4 is the sixth.
    const std::vector<float> xs = {3, 8, 0, 1, 2, 4, 5, 6, 7};
    auto records = [&](const char* recName, size_t n, int firstSerial) {
        std::string text;
        for (size_t i = 0; i < n; ++i) {
            text += pdbAtom(recName, firstSerial + static_cast<int>(i), "C", ' ', "LIG", 'A', 1, xs[i], 0.5, -1);
        }
        return text;
    };
    const std::vector<WorldPoint> three = {{8, 0.5f, -1}, {0, 0.5f, -1}, {4, 0.5f, -1}};
    struct Case {
        const char* name;
        std::string text;
        std::vector<WorldPoint> views;
        int printed;  // lines written by the choice of view atoms
    };
    const std::vector<Case> cases = {
        {"8 ATOM", records("ATOM", 8, 1), {{29.0f / 8, 0.5f, -1}}, 0},
        {"9 ATOM", records("ATOM", 9, 1), three, 3},
        {"9 HETATM", records("HETATM", 9, 1), three, 3},
        {"8 ATOM and 8 HETATM", records("ATOM", 8, 1) + records("HETATM", 8, 9), {{29.0f / 8, 0.5f, -1}}, 0},
    };
    for (const Case& c : cases) {
        const ProcessPDB ligand = readPdbText(c.text);
        CoutCapture out;
        const std::vector<WorldPoint> views = pocketViewPoints(ligand, std::cout);
        EXPECT_EQ(views, c.views) << c.name;
        const std::string text = out.text();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.printed) << c.name;
    }
}

TEST(PocketSurf, RefusesALigandWithoutAtomsAndASurfaceNoViewSees) {
    Scene scene({21, 21, 21}, {1, 1, 1});
    scene.surface(kS, false);  // no solvent anywhere: nothing is ever visible
    const std::string noAtoms = scene.dir.write("none.pdb", "REMARK nothing here\nEND\n");
    const std::string missing = scene.dir.file("missing.pdb");
    VolumeDX otherGrid;
    otherGrid.setGeometry({{21, 21, 20}, {1, 1, 1}, {0, 0, 0}});
    otherGrid.setGrid(makeGridValues(otherGrid.size()));
    struct Case {
        std::string ligand;
        VolumeDX filled;
        std::string printed, message;
    };
    const std::vector<Case> cases = {
        {noAtoms, scene.filled, "", "no atom or hetatm found in " + noAtoms + "\n"},
        {missing, scene.filled, "Cannot find " + missing + "\n", "no atom or hetatm found in " + missing + "\n"},
        {scene.ligand, scene.filled, "", "no pocket surface faces the ligand in " + scene.ligand + "\n"},
        {scene.ligand, otherGrid, "",
         "solvent grid of 21 x 21 x 20 points does not match the surface grid of 21 x 21 x 21 points\n"},
    };
    for (const Case& c : cases) {
        for (auto extract : {PocketSurf, PocketSurf_lsc}) {
            CoutCapture out;
            try {
                extract(scene.surfaces, c.ligand, c.filled, 15.0f);
                ADD_FAILURE() << "accepted: " << c.message;
            } catch (const FatalError& e) {
                EXPECT_EQ(e.message, c.message);
                EXPECT_EQ(e.status, -1);
            }
            EXPECT_EQ(out.text(), c.printed);
            EXPECT_EQ(scene.surfaces.size(), 1);
        }
    }
}

TEST(PocketSurf, EachDirectionKeepsTheNearestSurfaceLessThanOneXSpacingBehindItsNearestSolvent) {
    // 1 A along x but 0.5 A along y and z: (10, 20, 20) is the origin.
    Scene scene({21, 41, 41}, {1, 0.5f, 0.5f});
    // Towards -y: solvent at 2.0 A, a surface point at 3.0 A, exactly one x
    // spacing behind it; were it visible, it would be the nearest and start.
    scene.solvent({10, 16, 20});
    scene.surface({10, 14, 20}, false);
    // Towards +x: a surface point where no solvent lies.
    scene.surface({13, 20, 20}, false);
    // Towards +z: solvent at 2.0 A and at 4.0 A; the point at 3.5 A lies behind
    // the nearer one.
    scene.solvent({10, 20, 24});
    scene.surface({10, 20, 27}, false);
    scene.solvent({10, 20, 28});
    // Towards +y: solvent at 3.0 A, a surface point at 3.5 A, half a spacing
    // behind, which keeps its direction from the point at 4.0 A behind it.
    scene.solvent({10, 26, 20});
    scene.surface({10, 27, 20}, false);
    scene.surface({10, 28, 20}, false);
    // The 3.5 A point alone is visible; widening adds its neighbour.
    EXPECT_EQ(scene.extract(15.0f), (std::vector<Index3>{{10, 27, 20}, {10, 28, 20}}));
}

TEST(PocketSurf, TwoVisibleEntriesAroundTheStartStopTheGrowthThreeGrowIt) {
    struct Case {
        const char* name;
        bool secondNeighbour;
        float cutoffA;
        std::vector<Index3> pocket;
    };
    const std::vector<Case> cases = {
        // S and T, as near, both start, S first as its direction cell comes
        // first. S sees itself and N1, T itself alone: no growth; widening
        // adds S's face neighbours X and N1, not the corner C, nor N2 two
        // steps away, nor the point on the view point.
        {"two around the start", false, 15.0f, {kS, kT, kX, kN1}},
        // N1 (5.099 A), X (6 A) and C out of reach: neither visible nor added.
        {"short reach", false, 5.05f, {kS, kT}},
        // S, N1 and the other N1 move into the pocket, S for the second time;
        // it is kept once, at its first place. N1's neighbourhood holds S, N1
        // and N2, moved entries counted too, so N2 follows; widening reaches
        // X and C as face and edge neighbours.
        {"three around the start", true, 15.0f, {kS, kT, kN1Other, kN1, kN2, kX, kC}},
    };
    for (const Case& c : cases) {
        Scene scene({21, 21, 21}, {1, 1, 1});
        addLineOfPoints(scene, c.secondNeighbour);
        EXPECT_EQ(scene.extract(c.cutoffA), c.pocket) << c.name;
        // The grid table describes the new list.
        EXPECT_EQ(scene.surfaces.getSurfIndex(kS[0], kS[1], kS[2]), 0) << c.name;
        EXPECT_EQ(scene.surfaces.getSurf(kN2[0], kN2[1], kN2[2]) != nullptr, c.secondNeighbour) << c.name;
    }
}

TEST(PocketSurf, APlateAtTheEdgeOfTheReachIsFoundOnEitherSideOfEachAxis) {
    // A 3 x 3 plate of solvent-side points five steps out from the ligand, with
    // a cut-off of 5.5 A: its middle is 5 A away, its corners 5.2 A. The
    // solvent that makes it visible lies in the last grid layer within reach,
    // on the upper side of an axis as on the lower.
    for (int axis = 0; axis < 3; ++axis) {
        for (int side : {-1, 1}) {
            Scene scene({21, 21, 21}, {1, 1, 1});
            std::vector<Index3> plate;
            for (int u = -1; u <= 1; ++u) {
                for (int v = -1; v <= 1; ++v) {
                    Index3 p = {10, 10, 10};
                    p[static_cast<size_t>(axis)] += 5 * side;
                    p[static_cast<size_t>((axis + 1) % 3)] += u;
                    p[static_cast<size_t>((axis + 2) % 3)] += v;
                    scene.surface(p, true);
                    plate.push_back(p);
                }
            }
            std::vector<Index3> pocket;
            try {
                pocket = scene.extract(5.5f);
            } catch (const FatalError& e) {
                ADD_FAILURE() << "axis " << axis << " side " << side << ": " << e.message;
            }
            std::sort(pocket.begin(), pocket.end());
            std::sort(plate.begin(), plate.end());
            EXPECT_EQ(pocket, plate) << "axis " << axis << " side " << side;
        }
    }
}

TEST(PocketSurf, ATurnedOrMirroredSceneGivesTheTurnedPocket) {
    // Random scenes around a view point on a grid point, where whole planes
    // of points see it in directions with a component of exactly 0, against
    // the same scenes turned a quarter turn about each axis and mirrored. The
    // points are listed in the same order in both, so only the geometry of
    // the direction cells can tell the two apart.
    constexpr int n = 21;
    using Turn = Index3 (*)(const Index3&);
    const std::vector<std::pair<const char*, Turn>> turns = {
        {"x", [](const Index3& p) { return Index3{p[0], n - 1 - p[2], p[1]}; }},
        {"y", [](const Index3& p) { return Index3{p[2], p[1], n - 1 - p[0]}; }},
        {"z", [](const Index3& p) { return Index3{n - 1 - p[1], p[0], p[2]}; }},
        {"mirror", [](const Index3& p) { return Index3{n - 1 - p[0], p[1], p[2]}; }},
    };
    std::mt19937 random(7u);
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<std::pair<Index3, bool>> points;
        std::vector<Index3> solvent;
        for (int k = 0; k < 600; ++k) {
            const Index3 p = {static_cast<int>(random() % n), static_cast<int>(random() % n),
                              static_cast<int>(random() % n)};
            if (random() % 3 == 0) {
                solvent.push_back(p);
            } else {
                points.push_back({p, random() % 2 == 0});
            }
        }
        auto extract = [&](Turn turn) {
            Scene scene({n, n, n}, {1, 1, 1});
            std::set<Index3> seen;
            for (const auto& [p, solventSide] : points) {
                if (seen.insert(p).second) scene.surface(turn ? turn(p) : p, solventSide);
            }
            for (const Index3& p : solvent) scene.solvent(turn ? turn(p) : p);
            std::vector<Index3> pocket = scene.extract(8.0f);
            std::sort(pocket.begin(), pocket.end());
            return pocket;
        };
        const std::vector<Index3> given = extract(nullptr);
        for (const auto& [name, turn] : turns) {
            std::vector<Index3> expected;
            for (const Index3& p : given) expected.push_back(turn(p));
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(extract(turn), expected) << "trial " << trial << ", turned " << name;
        }
    }
}

TEST(PocketSurf, ADirectionInAnAxisPlaneOfTheViewPointLiesInTheMiddleOfItsCell) {
    // Offsets from a view point on a grid point, in steps of 1 A: A lies in
    // the plane x = 0, B one step beside it along x, C and D beside it along
    // y. B's direction is 1/32.26 off that plane, within 1/30: were cells
    // cut at the plane, B would share A's cell on one side of it and lose it
    // to the nearer A, but hold a cell of its own in the mirror image. Seen,
    // B makes A's block hold three visible points, and the growth reaches D,
    // two steps from A; unseen, the pocket stops at A and its neighbours.
    const std::vector<Index3> offsets = {{0, 16, 28}, {1, 16, 28}, {0, 17, 28}, {0, 18, 28}};
    for (int side : {1, -1}) {
        Scene scene({71, 71, 71}, {1, 1, 1});
        std::vector<Index3> expected;
        for (const Index3& o : offsets) {
            const Index3 p = {35 + side * o[0], 35 + o[1], 35 + o[2]};
            scene.surface(p, true);
            expected.push_back(p);
        }
        std::vector<Index3> pocket = scene.extract(36.0f);
        std::sort(pocket.begin(), pocket.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(pocket, expected) << "side " << side;
    }
}

TEST(PocketSurf, TheGrowthIsTheFixedPointOfItsRuleWhateverTheOrderOfTheVisibleList) {
    SurfList block;
    for (int a = 0; a < 6; ++a) {
        for (int b = 0; b < 6; ++b) {
            for (int c = 0; c < 6; ++c) {
                Surf s;
                s.init(0, 0, 0, a, b, c, (a * 6 + b) * 6 + c);
                block.push_back(s);
            }
        }
    }
    // Raw engine output only: its sequence is fixed by the standard.
    std::mt19937 random(20240611u);
    int grew = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const size_t n = 1 + random() % 120;
        std::vector<int> visible;
        for (size_t j = 0; j < n; ++j) visible.push_back(static_cast<int>(random() % block.size()));
        const int start = visible[random() % n];
        const std::vector<int> pocket = growPocket(block, visible, {start});
        ASSERT_EQ(pocket, growInOrder(block, visible, {start})) << "trial " << trial;
        const std::vector<int> twoStarts = {start, visible[random() % n]};
        ASSERT_EQ(growPocket(block, visible, twoStarts), growInOrder(block, visible, twoStarts)) << "trial " << trial;
        const std::set<int> expected = growDirect(block, visible, start);
        ASSERT_EQ(std::set<int>(pocket.begin(), pocket.end()), expected) << "trial " << trial;
        // Each visible entry moves once at most; the start may come twice.
        ASSERT_LE(pocket.size(), visible.size() + 1) << "trial " << trial;
        // A visible list in another order (the grid turned) grows the same set.
        std::vector<int> reordered = visible;
        for (size_t j = reordered.size(); j > 1; --j) std::swap(reordered[j - 1], reordered[random() % j]);
        const std::vector<int> again = growPocket(block, reordered, {start});
        ASSERT_EQ(std::set<int>(again.begin(), again.end()), expected) << "trial " << trial;
        if (expected.size() > 4) ++grew;
    }
    // The trials reach growth beyond the first step, not only empty ones.
    EXPECT_GT(grew, 100);
}

TEST(RemapSeeds, KeptSeedsFollowTheNewListKeepTheirDataAndFindTheirPoints) {
    const std::vector<Index3> points = {{1, 1, 1}, {1, 1, 2}, {1, 2, 1}, {2, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    // The seed table built before the surface changes, as the pipeline does,
    // or first built by remapSeeds from the seeds' old links.
    for (bool tableFirst : {true, false}) {
        Scene scene({6, 6, 6}, {1, 1, 1});
        for (const Index3& p : points) scene.surface(p, true);
        SeedVec seeds;
        seeds.geometry = {{6, 6, 6}, {1, 1, 1}, {0, 0, 0}};
        // Seeds on points 1, 3 and 4, each tagged with its point through its atom list.
        for (int i : {1, 3, 4}) {
            const Surf& s = *scene.surfaces.getSurf(i);
            Seed seed;
            seed.init(s.x + 0.25f, s.y, s.z);
            seed.setSurf(scene.surfaces, i);
            seed.setcAcR({100 + i}, {});
            scene.surfaces.getSurf(i)->setSeedIndex(seeds.pushSeed(seed));
        }
        if (tableFirst) seeds.mapSeedABC();

        // The new list: points 4, 2, 1, 5; point 3 and its seed are gone, and
        // point 2 carries a seed position that no longer means anything.
        SurfList pocket;
        for (int i : {4, 2, 1, 5}) pocket.push_back(*scene.surfaces.getSurf(i));
        pocket[1].seedIndex = 7;
        scene.surfaces.setSurfs(pocket);
        remapSeeds(seeds, scene.surfaces);

        ASSERT_EQ(seeds.size(), 2);
        const std::vector<int> tags = {104, 101};
        const std::vector<int> linkedTo = {0, 2};
        for (int i = 0; i < 2; ++i) {
            const Seed& seed = *seeds.getSeed(i);
            EXPECT_EQ(seed.getSurf(), scene.surfaces.getSurf(linkedTo[static_cast<size_t>(i)]));
            EXPECT_EQ(seed.getSurf()->getSeedIndex(), i);
            ASSERT_TRUE(seed.cA);
            EXPECT_EQ((*seed.cA)[1], tags[static_cast<size_t>(i)]);
            EXPECT_EQ(seed.ex, seed.getSurf()->x + 0.25f);
            int a, b, c;
            seed.getABC(a, b, c);
            EXPECT_EQ(seeds.getSeedIndex(a, b, c), i);
        }
        EXPECT_EQ(scene.surfaces.getSurf(1)->getSeedIndex(), -1);
        EXPECT_EQ(scene.surfaces.getSurf(3)->getSeedIndex(), -1);
        EXPECT_EQ(seeds.getSeedIndex(2, 1, 1), -1);
    }
}
