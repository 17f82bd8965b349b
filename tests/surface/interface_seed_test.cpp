/*
 * Runs the seed selection against small ligand files and checks which seeds stay. Each test places
 * seeds on a grid, writes a PDB file into a scratch directory and passes both to InterfaceSeed,
 * which changes the seed collection in place and returns the ligand it read. Surface points must
 * follow the selection, so their seed indices are checked too.
 */
#include "fatal_error.h"
#include "grid/cout_capture.h"
#include "grid/scratch_dir.h"
#include "interface_seed.h"
#include "seed_grid_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace seedtools;

namespace {

// Seeds on an 11^3 grid at 1.0 A centred on the origin: grid index g lies at
// world g - 5 on each axis.
struct Pocket {
    SeedGridFixture f{11, 11, 11};
    ScratchDir dir;

    std::vector<std::string> keptPoints() const {
        std::vector<std::string> out;
        for (int i = 0; i < f.seeds.size(); ++i) out.push_back(f.abcOf(i));
        return out;
    }
};

TEST(InterfaceSeed, KeepsSeedsStrictlyCloserThanTheCutoff) {
    struct Case {
        float atomX;
        bool kept;
    };
    // The seed at grid (5,5,5) is at the origin.
    for (const Case& k : {Case{4.99f, true}, Case{5.0f, false}, Case{-4.99f, true}, Case{-5.01f, false}}) {
        // A new Pocket is needed for each case, since the selection removes seeds from the
        // collection it is given.
        Pocket p;
        p.f.addSeed(5, 5, 5);
        const std::string ligand = p.dir.write("lig.pdb", atomLine("HETATM", 1, k.atomX, 0.0f, 0.0f));
        const ProcessPDB read = InterfaceSeed(p.f.seeds, ligand, 5.0f);
        EXPECT_EQ(p.f.seeds.size(), k.kept ? 1 : 0) << k.atomX;
        // A surface point that loses its seed must go back to -1, or it would name a seed that is
        // gone.
        EXPECT_EQ(p.f.surfaces.getSurfs()[0].seedIndex, k.kept ? 0 : -1);
        EXPECT_EQ(read.HETATMsize(), 1);
    }
}

TEST(InterfaceSeed, UsesAtomRecordsBeforeHetatmRecordsAndKeepsCollectionOrder) {
    Pocket p;
    p.f.addSeed(1, 5, 5);   // world (-4, 0, 0)
    p.f.addSeed(9, 5, 5);   // world (4, 0, 0)
    p.f.addSeed(8, 5, 5);   // world (3, 0, 0)
    p.f.addSeed(5, 9, 5);   // world (0, 4, 0)
    // The HETATM sits on the first seed; the ATOM records are near the others.
    const std::string ligand = p.dir.write("lig.pdb", atomLine("HETATM", 1, -4.0f, 0.0f, 0.0f) +
                                                          atomLine("ATOM", 2, 4.5f, 0.0f, 0.0f) +
                                                          atomLine("ATOM", 3, 0.0f, 4.5f, 0.0f));
    // With ATOM records present the HETATM is ignored, so the first seed goes although it lies
    // right on it: its nearest ATOM is 8.5 away. The others are 0.5, 1.5 and 0.5 away.
    InterfaceSeed(p.f.seeds, ligand, 2.0f);
    EXPECT_EQ(p.keptPoints(), (std::vector<std::string>{"9 5 5", "8 5 5", "5 9 5"}));
    std::vector<int> seedIndex;
    for (const Surf& s : p.f.surfaces.getSurfs()) seedIndex.push_back(s.seedIndex);
    // The kept seeds are numbered again from 0 in their old order, and the lookup table follows.
    EXPECT_EQ(seedIndex, (std::vector<int>{-1, 0, 1, 2}));
    EXPECT_EQ(p.f.seeds.getSeedIndex(5, 9, 5), 2);
    EXPECT_EQ(p.f.seeds.getSeedIndex(1, 5, 5), -1);
}

TEST(InterfaceSeed, LigandWithoutAtomsEndsTheRun) {
    Pocket p;
    p.f.addSeed(5, 5, 5);
    const std::string empty = p.dir.write("empty.pdb", "REMARK nothing here\nEND\n");
    for (const std::string& file : {empty, p.dir.file("missing.pdb")}) {
        CoutCapture out;
        try {
            InterfaceSeed(p.f.seeds, file, 5.0f);
            ADD_FAILURE() << "accepted " << file;
        } catch (const FatalError& e) {
            EXPECT_EQ(e.message, "no atom or hetatm found in " + file + "\n");
            EXPECT_EQ(e.status, -1);
        }
    }
    // Both failures come before any seed is removed.
    EXPECT_EQ(p.f.seeds.size(), 1);
}

TEST(InterfaceSeed, ClosestVariantPrintsTheLigandAfterSelecting) {
    Pocket p;
    p.f.addSeed(5, 5, 5);
    p.f.addSeed(1, 1, 1);
    // The atom is 1 from the seed at the origin and about 7.5 from the one at (-4, -4, -4), so a
    // cutoff of 5 keeps only the first.
    const std::string ligand = p.dir.write("lig.pdb", atomLine("HETATM", 7, 1.0f, 0.0f, 0.0f));
    CoutCapture out;
    const ProcessPDB read = InterfaceSeedClosest(p.f.seeds, ligand, 5.0f);
    EXPECT_EQ(p.keptPoints(), (std::vector<std::string>{"5 5 5"}));
    ASSERT_EQ(read.HETATMsize(), 1);
    EXPECT_EQ(out.text(), read.getHETATM()[0].pdbLine());
    EXPECT_NE(out.text().find("HETATM    7"), std::string::npos);
}

}  // namespace
