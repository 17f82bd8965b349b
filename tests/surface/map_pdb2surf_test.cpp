/*
 * Checks how the mapping passes write atom properties onto surface points and atom lists onto the
 * seeds of those points. Hand-made points and atoms give slot values and lists that can be worked
 * out on paper, and a real protein surface is then compared with a plain scan over its atoms. The
 * hydrogen-bond pass writes slot 5, hydrophobicity slot 6 and aromaticity slot 7; the first and
 * last share the seeds' cA and cR lists, so the later of the two decides what stays there. Atoms
 * must have their properties before a mapper is built from them, and a fresh mapper is made for
 * each pass.
 */
#include "example_surface.h"
#include "grid/cout_capture.h"
#include "map_pdb2surf.h"
#include "process_pdb.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

// A surface on a 41^3 grid at 0.5 A centred on the origin: grid point
// (a, b, c) lies at ((a - 20) / 2, (b - 20) / 2, (c - 20) / 2). Points are
// made with a zero position, so that a pass must write the position itself.
struct SmallSurface {
    SurfVec surfs;
    SeedVec seeds;

    // The seeded flags are read by position without a range check, so they need one entry per
    // position.
    SmallSurface(const std::vector<std::array<double, 3>>& positions, const std::vector<bool>& seeded) {
        surfs.geometry = {{41, 41, 41}, {0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.0f}};
        seeds.geometry = {{41, 41, 41}, {0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.0f}};
        surfs.reserveSurfs(static_cast<int>(positions.size()));
        for (const auto& p : positions) {
            // Inverts the grid formula above: -9 gives index 2, -1.5 gives 17 and 4 gives 28. The
            // cast cuts off fractions, so positions must be multiples of 0.5 between -10 and 10 to
            // land exactly on a grid point.
            const int a = static_cast<int>(p[0] * 2 + 20), b = static_cast<int>(p[1] * 2 + 20),
                      c = static_cast<int>(p[2] * 2 + 20);
            Surf s;
            s.init(0, 0, 0, a, b, c, static_cast<int>(surfs.geometry.key(a, b, c)));
            surfs.pushSurf(s);
        }
        // Seeds are made once the point list is complete. Each link goes both ways: the seed is
        // given its point, and the point gets the index under which the seed was stored.
        for (int i = 0; i < surfs.size(); ++i) {
            if (!seeded[static_cast<size_t>(i)]) continue;
            Seed seed;
            seed.setSurf(surfs, i);
            surfs.getSurf(i)->setSeedIndex(seeds.pushSeed(seed));
        }
    }

    Surf& point(int i) { return *surfs.getSurf(i); }
    // Dereferences without a check, so ask only for points whose index names a seed in the
    // collection.
    const Seed& seedOn(int i) { return *seeds.getSeed(point(i).getSeedIndex()); }
};

// The defaults describe an atom that stands out in no pass: 0.1 in slots 5 and 7, and an xlogp of
// 0 that adds nothing to the hydrophobic sum.
ATOMStruct makeAtom(int serial, int resSeq, float x, float y, float z, float hbType = 0.1f, float arom = 0.1f,
                    float xlogp = 0.0f) {
    ATOMStruct a;
    a.serial = serial;
    a.resSeq = resSeq;
    a.x = x;
    a.y = y;
    a.z = z;
    a.hbType = hbType;
    a.arom = arom;
    a.xlogp = xlogp;
    return a;
}

// A seed's counted int array as a plain list, [count, ids...]; empty when absent.
std::vector<int> counted(const CountedInts& array) { return array ? *array : std::vector<int>(); }

enum class Pass { HydrogenBonds, Hydrophobicity, Aromaticity };

// The pass on a fresh mapper of `atoms`, as a run makes one per molecule.
void runPass(Pass pass, const std::vector<ATOMStruct>& atoms, float radius, SurfVec& surfaces, SeedVec& seeds,
             int threads = 1) {
    // The mapper works on the seeds' grid, so surfaces and seeds must share one geometry.
    const MapPdb2Surf mapper(atoms, seeds.geometry);
    switch (pass) {
        case Pass::HydrogenBonds:
            mapper.mapHydrogenBonds(surfaces, &seeds, radius, threads);
            break;
        case Pass::Hydrophobicity:
            // This pass takes neither radius nor seeds, which is why it can't change any seed
            // list.
            mapper.mapHydrophobicity(surfaces, threads);
            break;
        case Pass::Aromaticity:
            mapper.mapAromaticity(surfaces, &seeds, radius, threads);
            break;
    }
}

void mapOnto(Pass pass, const std::vector<ATOMStruct>& atoms, float radius, SmallSurface& s, int threads = 1) {
    runPass(pass, atoms, radius, s.surfs, s.seeds, threads);
}

// Compares representations rather than values: unlike ==, it tells 0 from -0 and finds a NaN equal
// to itself.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Pins the arithmetic to the last bit: the position is worked out in double and rounded to float
// once, at the end.
TEST(GridGeometry, WorldPositionCountsFromTheCentreInDouble) {
    const struct {
        int n[3];
        float d[3], c[3];
    } grids[] = {
        {{97, 97, 97}, {0.5f, 0.5f, 0.5f}, {17.998f, 17.789f, 20.455f}},
        {{160, 129, 2}, {0.375f, 0.4f, 1.1f}, {-3.1f, 0.0f, 1e4f}},
    };
    for (const auto& g : grids) {
        const GridGeometry geometry = {{g.n[0], g.n[1], g.n[2]}, {g.d[0], g.d[1], g.d[2]}, {g.c[0], g.c[1], g.c[2]}};
        // Includes indices outside the grids, such as -3 and 200, because the position is a plain
        // formula with no clamping. The divisions give the three axes different indices: 200
        // becomes 200, 100, 66.
        for (int i : {-3, 0, 1, 48, 96, 159, 200}) {
            const int index[3] = {i, i / 2, i / 3};
            float p[3];
            geometry.worldPosition(index[0], index[1], index[2], p[0], p[1], p[2]);
            for (int axis = 0; axis < 3; ++axis) {
                // Half the index span, fractional for an even count: 160 points give 79.5, so
                // index 0 of the second grid lies at -3.1 - 79.5 * 0.375 = -32.9125 on the first
                // axis.
                const double half = (g.n[axis] - 1) / 2.0;
                const float expected = static_cast<float>(static_cast<double>(g.c[axis]) +
                                                          (index[axis] - half) * static_cast<double>(g.d[axis]));
                EXPECT_TRUE(sameBits(p[axis], expected)) << i << " axis " << axis;
            }
        }
    }
    // The middle index of an odd count is the centre itself.
    const GridGeometry geometry = {{97, 97, 97}, {0.5f, 0.5f, 0.5f}, {17.998f, 17.789f, 20.455f}};
    float x, y, z;
    // Index 48 is (97 - 1) / 2, so the offset is zero and the centre must come back without
    // rounding.
    geometry.worldPosition(48, 48, 48, x, y, z);
    EXPECT_EQ(x, 17.998f);
    EXPECT_EQ(y, 17.789f);
    EXPECT_EQ(z, 20.455f);
}

TEST(MapPdb2Surf, NearestAtomFindsTheAtomsInRangeAndTheFirstNearest) {
    const struct {
        const char* name;
        std::vector<ATOMStruct> atoms;
        float radius;
        // Positions in the atom vector, not serials, in ascending order.
        std::vector<int> list;
        // Also a position in the atom vector. It is 0 when nothing is in range, the same as for a
        // hit on the first atom, so a caller has to look at the list to tell the two apart.
        int nearest;
    } cases[] = {
        {"acceptor 2.9, donor 3.1", {makeAtom(1, 1, 2.9f, 0, 0, 1.0f), makeAtom(2, 1, 0, 3.1f, 0, -1.0f)}, 4.0f, {0, 1}, 0},
        {"nearer atom later in the list", {makeAtom(1, 1, 0, 3.1f, 0), makeAtom(2, 1, 2.9f, 0, 0)}, 4.0f, {0, 1}, 1},
        {"tie: the first wins", {makeAtom(1, 1, 0, 0, 5), makeAtom(2, 1, 2, 0, 0), makeAtom(3, 1, 0, -2, 0)}, 4.0f, {1, 2}, 1},
        {"exactly the radius is in", {makeAtom(1, 1, 0, 0, -4)}, 4.0f, {0}, 0},
        {"0.001 beyond is out", {makeAtom(1, 1, 4.001f, 0, 0), makeAtom(2, 1, 0, 3, 0)}, 4.0f, {1}, 1},
        {"nothing in range", {makeAtom(1, 1, 9, 9, 9)}, 4.0f, {}, 0},
        {"no atoms", {}, 4.0f, {}, 0},
    };
    for (const auto& t : cases) {
        const MapPdb2Surf mapper(t.atoms, GridGeometry());
        // The stale entry must be gone afterwards, even when no atom is in range: the call
        // replaces the list instead of appending to it.
        std::vector<int> list = {42};
        EXPECT_EQ(mapper.nearestAtom(0, 0, 0, t.radius, list), t.nearest) << t.name;
        EXPECT_EQ(list, t.list) << t.name;
    }
}

TEST(MapPdb2Surf, HydrogenBondPassWritesTheNearestRoleAndTheSeedLists) {
    // Point 0: acceptor at 2.9 A, donor at 3.1 A, a third atom at 3.5 A of
    // residue 7 again. Point 1: nothing within 4 A. Point 2: no seed.
    SmallSurface s({{0, 0, 0}, {-9, -9, -9}, {0, 0, 6}}, {true, true, false});
    const std::vector<ATOMStruct> atoms = {
        makeAtom(11, 7, 2.9f, 0, 0, 1.0f), makeAtom(12, 8, 0, 3.1f, 0, -1.0f), makeAtom(13, 7, 0, 0, 3.5f, 0.1f)};
    // A marker value that the pass has no reason to write: if it is still there afterwards, the
    // point was left alone.
    s.point(1).setPro(0.25, 5);
    mapOnto(Pass::HydrogenBonds, atoms, 4.0f, s);

    // The acceptor at 2.9 A beats the donor at 3.1 A; the values are not blended.
    EXPECT_EQ(s.point(0).getPro(5), 1.0);
    EXPECT_EQ(counted(s.seedOn(0).cA), (std::vector<int>{3, 11, 12, 13}));
    // Residue 7 owns atoms 11 and 13 but is listed once, at its first appearance, hence two
    // residues for three atoms.
    EXPECT_EQ(counted(s.seedOn(0).cR), (std::vector<int>{2, 7, 8}));
    EXPECT_EQ(s.point(1).getPro(5), 0.25);
    // With no atom in range the lists stay absent, rather than becoming lists with a count of 0.
    EXPECT_FALSE(s.seedOn(1).cA);
    EXPECT_FALSE(s.seedOn(1).cR);
    // Only atom 13 is in range, 2.5 A below the point, so a point without a seed still gets its
    // slot. The slot is a double filled from a float, hence 0.1f widened and not 0.1.
    EXPECT_EQ(s.point(2).getPro(5), static_cast<double>(0.1f));
    // Every point gets its world position, in range or not; no other slot moves.
    const float expected[3][3] = {{0, 0, 0}, {-9, -9, -9}, {0, 0, 6}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.point(i).x, expected[i][0]);
        EXPECT_EQ(s.point(i).y, expected[i][1]);
        EXPECT_EQ(s.point(i).z, expected[i][2]);
        for (int slot : {0, 1, 2, 3, 4, 6, 7}) EXPECT_EQ(s.point(i).getPro(slot), 0.0) << i << " " << slot;
    }
}

TEST(MapPdb2Surf, AromaticityPassWritesSlotSevenAndReplacesTheLists) {
    SmallSurface s({{0, 0, 0}}, {true});
    const std::vector<ATOMStruct> atoms = {makeAtom(1, 3, 3, 0, 0, 1.0f, 1.0f), makeAtom(2, 4, 0, 5.5f, 0, -1.0f, 0.0f)};
    // The radius comes to 4.8 A, which takes in the atom at 3 A and leaves out the one at 5.5 A.
    mapOnto(Pass::HydrogenBonds, atoms, static_cast<float>(0.8 * 6.0), s);
    EXPECT_EQ(counted(s.seedOn(0).cA), (std::vector<int>{1, 1}));
    // At 6 A both atoms are in range. The lists below hold each atom once, so the earlier list was
    // replaced and not extended.
    mapOnto(Pass::Aromaticity, atoms, 6.0f, s);
    EXPECT_EQ(s.point(0).getPro(7), 1.0);
    // Slot 5 still holds the first pass's result, since the passes write separate slots.
    EXPECT_EQ(s.point(0).getPro(5), 1.0);
    EXPECT_EQ(counted(s.seedOn(0).cA), (std::vector<int>{2, 1, 2}));
    EXPECT_EQ(counted(s.seedOn(0).cR), (std::vector<int>{2, 3, 4}));
}

// An atom at distance d weighs 1 / (1 + exp(d - 4)): 0.5 at 4 A and 0.881 at 2 A. There is no
// cut-off, and only the sign of the sum is stored.
TEST(MapPdb2Surf, HydrophobicityIsTheSignOfTheWeightedSumOverAllAtoms) {
    const struct {
        const char* name;
        std::vector<ATOMStruct> atoms;
        double slot6;
    } cases[] = {
        // -0.5 * 0.5 + 0.3 * 0.881 = +0.014
        {"-0.5 at 4 A, +0.3 at 2 A", {makeAtom(1, 1, 4, 0, 0, 0.1f, 0.1f, -0.5f), makeAtom(2, 1, 0, 2, 0, 0.1f, 0.1f, 0.3f)}, 1.0},
        // -0.25 + 0.176
        {"-0.5 at 4 A, +0.2 at 2 A", {makeAtom(1, 1, 4, 0, 0, 0.1f, 0.1f, -0.5f), makeAtom(2, 1, 0, 2, 0, 0.1f, 0.1f, 0.2f)}, -1.0},
        // Weight e^-26 at 30 A, still counted
        {"one far atom", {makeAtom(1, 1, 0, 0, 30, 0.1f, 0.1f, 0.1f)}, 1.0},
        {"only atoms without contribution", {makeAtom(1, 1, 1, 0, 0), makeAtom(2, 1, 0, 1, 0)}, 0.0},
        {"no atoms", {}, 0.0},
    };
    for (const auto& t : cases) {
        SmallSurface s({{0, 0, 0}}, {true});
        // Preset to a value the pass never yields, so the cases that expect 0.0 prove that slot 6
        // is overwritten even without atoms. Slots 5 and 7 are preset to show that they stay as
        // they are.
        s.point(0).setPro(0.5, 6);
        s.point(0).setPro(0.25, 5);
        s.point(0).setPro(0.25, 7);
        // The radius plays no part.
        mapOnto(Pass::Hydrophobicity, t.atoms, 0.0f, s);
        EXPECT_EQ(s.point(0).getPro(6), t.slot6) << t.name;
        EXPECT_EQ(s.point(0).getPro(5), 0.25) << t.name;
        EXPECT_EQ(s.point(0).getPro(7), 0.25) << t.name;
        EXPECT_FALSE(s.seedOn(0).cA) << t.name;
    }
}

TEST(MapPdb2Surf, SeedIndexTheCollectionDoesNotHoldIsReportedAndSkipped) {
    SmallSurface s({{0, 0, 0}, {1, 0, 0}}, {true, false});
    // The collection holds one seed, so index 5 names nothing.
    s.point(1).setSeedIndex(5);
    CoutCapture out;
    mapOnto(Pass::HydrogenBonds, {makeAtom(1, 1, 0.5f, 0, 0, -1.0f)}, 4.0f, s);
    EXPECT_EQ(out.text(), "cannot find seed with ind 5\n");
    // Only the seed lists are skipped for such a point; its slot is still written, here from the
    // donor 0.5 A away.
    EXPECT_EQ(s.point(1).getPro(5), -1.0);
    EXPECT_EQ(counted(s.seedOn(0).cA), (std::vector<int>{1, 1}));
}

TEST(MapPdb2Surf, OnSeveralThreadsMessagesComeInPointOrderAndTheLaterPointsListsStay) {
    // Point k sees only atom 10 + k (residue k), 0.5 A above it. Points 1, 3
    // and 4 name seeds the collection does not hold; point 2 names the seed
    // of point 0 again.
    std::vector<ATOMStruct> atoms;
    // The role value is k itself, so slot 5 shows which atom a point took. With a radius of 0.6 A
    // a point reaches its own atom at 0.5 A but not the next one, which is about 1.12 A away.
    for (int k = 0; k < 6; ++k) atoms.push_back(makeAtom(10 + k, k, static_cast<float>(k), 0, 0.5f, static_cast<float>(k)));
    for (int threads : {1, 3}) {
        SmallSurface s({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}},
                       {true, false, false, false, false, false});
        // Index -1 means no seed and must pass without a message, unlike 5, 9 and 7.
        const int named[] = {0, 5, 0, 9, 7, -1};
        for (int k = 0; k < 6; ++k) s.point(k).setSeedIndex(named[k]);
        CoutCapture out;
        mapOnto(Pass::HydrogenBonds, atoms, 0.6f, s, threads);
        EXPECT_EQ(out.text(),
                  "cannot find seed with ind 5\n"
                  "cannot find seed with ind 9\n"
                  "cannot find seed with ind 7\n")
            << threads << " threads";
        for (int k = 0; k < 6; ++k) EXPECT_EQ(s.point(k).getPro(5), static_cast<double>(k)) << k;
        // Points 0 and 2 both write seed 0. The result must be that of the later point, atom 12 of
        // residue 2, whichever thread finishes first.
        EXPECT_EQ(counted(s.seedOn(0).cA), (std::vector<int>{1, 12})) << threads << " threads";
        EXPECT_EQ(counted(s.seedOn(0).cR), (std::vector<int>{1, 2})) << threads << " threads";
    }
}

TEST(MapPdb2Surf, PhenolFromMol2AndXlogp3FilesOnASmallSurface) {
    const std::string dir = std::string(TEST_DATA_DIR) + "/surface/mapping/";
    ProcessPDB molecule;
    // The reader returns the number of atoms, 13 for phenol with its hydrogens.
    ASSERT_EQ(molecule.ReadMOL2(dir + "phenol.mol2"), 13);
    molecule.AssignLigandProperties();
    ASSERT_EQ(molecule.Read_XlogP(dir + "phenol.xlogp"), 0);
    // Copied after typing and after reading the XLOGP3 file, so that the atoms carry both the
    // hydrogen-bond roles and the xlogp and arom values.
    const std::vector<ATOMStruct> atoms = molecule.getATOM();

    // 0 beside the hydroxyl hydrogen, 1 above the ring centre, 2 beside the
    // para hydrogen, 3 far from everything, 4 beside the oxygen.
    SmallSurface s({{4, 1, 0}, {0, 0, 3}, {-4, 0, 0}, {-10, -10, -10}, {3, -1.5, 0}}, {true, true, false, true, false});
    // Point 3 is out of range in both radius passes, so these two markers have to survive them.
    s.point(3).setPro(0.25, 5);
    s.point(3).setPro(0.25, 7);
    const float lzdRad = 6.0f;
    mapOnto(Pass::HydrogenBonds, atoms, static_cast<float>(0.8 * lzdRad), s);
    EXPECT_EQ(counted(s.seedOn(0).cA), (std::vector<int>{8, 1, 2, 3, 6, 7, 8, 9, 13}));
    EXPECT_EQ(counted(s.seedOn(0).cR), (std::vector<int>{2, 1, 2}));
    mapOnto(Pass::Hydrophobicity, atoms, lzdRad, s);
    mapOnto(Pass::Aromaticity, atoms, lzdRad, s);

    // Slot 5: donor hydrogen -1, ring carbon or hydrogen 0.1, acceptor
    // oxygen +1. Slot 7: 1 for the ring carbons (aromatic XLOGP3 types), 0 for
    // the oxygen, 0.1 for hydrogens that the XLOGP3 output does not list.
    // Slot 6: the oxygen's made-up -2 outweighs the ring near it, the ring's
    // +0.3 per carbon wins elsewhere, also 16 A and more away.
    const double slot5[] = {-1.0, 0.1f, 0.1f, 0.25, 1.0};
    // Point 3 gets a value here although it keeps its markers in slots 5 and 7, because this pass
    // has no radius.
    const double slot6[] = {-1.0, 1.0, 1.0, 1.0, -1.0};
    const double slot7[] = {0.1f, 1.0, 0.1f, 0.25, 0.0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s.point(i).getPro(5), slot5[i]) << i;
        EXPECT_EQ(s.point(i).getPro(6), slot6[i]) << i;
        EXPECT_EQ(s.point(i).getPro(7), slot7[i]) << i;
    }
    // The aromaticity pass's lists, at radius 6 A, replace those of radius 4.8 A.
    EXPECT_EQ(counted(s.seedOn(0).cA), (std::vector<int>{11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13}));
    // Above the ring centre the 6 A radius reaches the whole molecule, so the list holds all 13
    // atoms after its count.
    EXPECT_EQ(counted(s.seedOn(1).cA), (std::vector<int>{13, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(counted(s.seedOn(1).cR), (std::vector<int>{2, 1, 2}));
    EXPECT_FALSE(s.seedOn(3).cA);
    EXPECT_FALSE(s.seedOn(3).cR);
}

namespace {

// The passes as a plain scan of every atom for every point, the oracle of
// the cell grid.
struct ScanResult {
    std::vector<int> inRange;
    // Stays 0 when inRange is empty, so test inRange before using it.
    int nearest = 0;
};

// Must settle borderline cases as the mapper does, because the results are compared exactly:
// distances are floats, one equal to the radius counts as in range, and the strict comparison
// leaves a tie with the earlier atom.
ScanResult scanAtoms(const std::vector<ATOMStruct>& atoms, float x, float y, float z, float radius) {
    ScanResult r;
    float best = 999999.0f;
    for (int i = 0; i < static_cast<int>(atoms.size()); ++i) {
        const ATOMStruct& atom = atoms[static_cast<size_t>(i)];
        const float dx = x - atom.x, dy = y - atom.y, dz = z - atom.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d > radius) continue;
        r.inRange.push_back(i);
        if (d < best) {
            best = d;
            r.nearest = i;
        }
    }
    return r;
}

// The example surface with its seeds, plus the typed atoms of the protein. Tests may change the
// atoms between passes, since each run builds its mapper from their current state.
struct RealPocket : ExampleSurface {
    std::vector<ATOMStruct> atoms;

    RealPocket() {
        const std::string folder = std::string(EXAMPLES_DIR) + "/fkbp_1d7h_dmso/";
        ProcessPDB molecule;
        // Throws because GoogleTest's ASSERT macros return from the function and can't be used in
        // a constructor.
        if (molecule.ReadMOL2(folder + "protein.mol2") <= 0) throw std::runtime_error("cannot read the MOL2 file");
        molecule.AssignLigandProperties();
        atoms = molecule.getATOM();
    }

    void run(Pass pass, float radius) { runPass(pass, atoms, radius, surfaces, seeds); }

    // Every point's slot and every seed's lists against the scan; returns
    // the number of points with atoms in range.
    int expectSameAsScan(float radius, int slot, float ATOMStruct::*value, const std::vector<double>& before,
                         const std::vector<std::vector<int>>& cABefore, const std::vector<std::vector<int>>& cRBefore) {
        int inRange = 0;
        for (int i = 0; i < surfaces.size(); ++i) {
            const Surf& p = *surfaces.getSurf(i);
            float x, y, z;
            // Worked out from the grid indices rather than read from the point, so the scan does
            // not depend on the position the pass wrote.
            surfaces.geometry.worldPosition(p.a, p.b, p.c, x, y, z);
            const ScanResult scan = scanAtoms(atoms, x, y, z, radius);
            const bool any = !scan.inRange.empty();
            inRange += any ? 1 : 0;
            // Without atoms in range the slot must still hold what it held before the pass, hence
            // the snapshot.
            const double expected = any ? atoms[static_cast<size_t>(scan.nearest)].*value : before[static_cast<size_t>(i)];
            EXPECT_EQ(p.getPro(slot), expected) << "point " << i;
            if (p.getSeedIndex() < 0) continue;
            // Starts from the seed's lists before the pass; they are replaced only if the scan
            // found atoms.
            std::vector<int> cA = cABefore[static_cast<size_t>(p.getSeedIndex())];
            std::vector<int> cR = cRBefore[static_cast<size_t>(p.getSeedIndex())];
            if (any) {
                cA = {static_cast<int>(scan.inRange.size())};
                // Element 0 is a placeholder for the count, filled in after the loop. Residues 7,
                // 8, 7 make {0, 7, 8} and finally {2, 7, 8}.
                cR = {0};
                for (int k : scan.inRange) {
                    const ATOMStruct& atom = atoms[static_cast<size_t>(k)];
                    cA.push_back(atom.serial);
                    bool seen = false;
                    // Starts at 1 so that the count is not mistaken for a residue number.
                    for (size_t r = 1; r < cR.size(); ++r) seen = seen || cR[r] == atom.resSeq;
                    if (!seen) cR.push_back(atom.resSeq);
                }
                cR[0] = static_cast<int>(cR.size()) - 1;
            }
            const Seed& seed = *seeds.getSeed(p.getSeedIndex());
            EXPECT_EQ(counted(seed.cA), cA) << "seed " << p.getSeedIndex();
            EXPECT_EQ(counted(seed.cR), cR) << "seed " << p.getSeedIndex();
        }
        return inRange;
    }

    std::vector<double> slots(int slot) const {
        std::vector<double> v;
        for (const Surf& p : surfaces.getSurfs()) v.push_back(p.getPro(slot));
        return v;
    }
    // Copies the contents, so a snapshot keeps its values when a later pass replaces a seed's
    // lists.
    std::vector<std::vector<int>> lists(CountedInts Seed::*field) const {
        std::vector<std::vector<int>> v;
        for (const Seed& s : seeds.getSeeds()) v.push_back(counted(s.*field));
        return v;
    }
};

}  // namespace

TEST(MapPdb2SurfRealPocket, CellGridPassesEqualTheFullScanOnTheFkbpPocket) {
    RealPocket pocket;
    ASSERT_EQ(pocket.atoms.size(), 1663u);
    ASSERT_GT(pocket.seeds.size(), 1000);

    const float hbRadius = static_cast<float>(0.8 * 6.0);
    // Snapshots have to be taken before the pass runs, as they are the expected values wherever
    // nothing is in range.
    std::vector<double> before = pocket.slots(5);
    auto cA = pocket.lists(&Seed::cA), cR = pocket.lists(&Seed::cR);
    pocket.run(Pass::HydrogenBonds, hbRadius);
    const int hbPoints = pocket.expectSameAsScan(hbRadius, 5, &ATOMStruct::hbType, before, cA, cR);
    // Surface points lie at the atoms: every one has an atom within 4.8 A.
    EXPECT_EQ(hbPoints, pocket.surfaces.size());

    // Typing leaves arom at its "not listed" 0.1; give the atoms varied values.
    for (ATOMStruct& atom : pocket.atoms) atom.arom = atom.element == "C.ar" ? 1.0f : (atom.serial % 2 ? 0.0f : 0.1f);
    // Taken afresh because the hydrogen-bond pass has changed the lists, and those are what a seed
    // keeps if the aromaticity pass finds no atom for it.
    before = pocket.slots(7);
    cA = pocket.lists(&Seed::cA);
    cR = pocket.lists(&Seed::cR);
    pocket.run(Pass::Aromaticity, 6.0f);
    pocket.expectSameAsScan(6.0f, 7, &ATOMStruct::arom, before, cA, cR);
}

TEST(MapPdb2SurfRealPocket, HydrophobicSumKeepsEveryContributionInListOrder) {
    RealPocket pocket;
    // Made-up contributions: hydrogens 0, heavy atoms of odd residues
    // positive, of even residues negative.
    for (ATOMStruct& atom : pocket.atoms) {
        // Sizes run from 0.40 to 0.44 with the serial, so atoms do not cancel exactly in pairs.
        const float size = 0.4f + 0.01f * static_cast<float>(atom.serial % 5);
        atom.xlogp = atom.element == "H" ? 0.0f : (atom.resSeq % 2 ? size : -size);
    }
    pocket.run(Pass::Hydrophobicity, 6.0f);
    int signs[3] = {0, 0, 0};
    for (int i = 0; i < pocket.surfaces.size(); i += 7) {
        const Surf& p = *pocket.surfaces.getSurf(i);
        float x, y, z;
        pocket.surfaces.geometry.worldPosition(p.a, p.b, p.c, x, y, z);
        // Summed in float and in list order: float addition depends on the order, and near zero a
        // different rounding could flip the sign.
        float sum = 0.0f;
        for (const ATOMStruct& atom : pocket.atoms) {
            if (atom.xlogp == 0.0f) continue;
            const float dx = x - atom.x, dy = y - atom.y, dz = z - atom.z;
            const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
            // The exponential is taken in float, the division in double, and the result is rounded
            // back to float. Other precisions could change the sum's last bits.
            const float w = static_cast<float>(1.0 / (1.0 + static_cast<double>(std::exp(dist - 4.0f))));
            sum += atom.xlogp * w;
        }
        const double expected = sum > 0 ? 1.0 : (sum < 0 ? -1.0 : 0.0);
        ASSERT_EQ(p.getPro(6), expected) << "point " << i;
        // Maps -1, 0 and 1 to counters 0, 1 and 2.
        ++signs[static_cast<int>(expected) + 1];
    }
    // Guards against a one-sided sample, in which a pass that wrote one constant sign would go
    // unnoticed.
    EXPECT_GT(signs[0], 100);
    EXPECT_GT(signs[2], 100);
}
