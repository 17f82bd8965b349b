/*
 * Checks the text that printSeeds writes for a seed collection, with and without a molecule, and
 * that labelledSeedOf refuses seeds it cannot describe. The text tests print into a stream and
 * compare the result with expected text, which for the two-seed fixture is joined from shared line
 * blocks. Those blocks restate values set in the fixture, so the two must change together.
 */
#include "fatal_error.h"
#include "grid/scratch_dir.h"
#include "seed_file.h"
#include "surf_vec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The fatal check on empty text comes first because back() on an empty string is undefined. It
// leaves only this helper; the calling test carries on.
void expectLines(const std::string& text, const std::vector<std::string>& expected) {
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const std::vector<std::string> lines = linesOf(text);
    // Runs to the longer of the two lists, so a missing or surplus line is compared with a
    // placeholder instead of being skipped or read out of bounds.
    for (size_t i = 0; i < std::max(lines.size(), expected.size()); ++i) {
        EXPECT_EQ(i < lines.size() ? lines[i] : "<missing>", i < expected.size() ? expected[i] : "<extra>")
            << "line " << i + 1;
    }
}

// Two seeds on a 30 x 20 x 20 grid: the first carries everything a seed can
// carry, the second only its distances.
struct TwoSeeds {
    SurfVec surfs;
    SeedVec seeds;

    TwoSeeds() {
        surfs.geometry = {{30, 20, 20}, {0.5f, 0.5f, 0.5f}, {2e6f, 0.1f, -3.0f}};
        seeds.geometry = {{30, 20, 20}, {0.5f, 0.5f, 0.5f}, {2e6f, 0.1f, -3.0f}};
        surfs.reserveSurfs(2);
        Surf p;
        // The last argument is the grid key (a * 20 + b) * 20 + c: (21 * 20 + 10) * 20 + 9 = 8609.
        // The second point, with a = 15, gives 6209.
        p.init(10.25f, 2.0f, -3.5f, 21, 10, 9, 8609);
        p.setPro(1.0, 0);
        // Streams print six significant digits by default, so this comes out as 12.3457, 0.00001
        // as 1e-05 and 123456789 as 1.23457e+08.
        p.setPro(12.345678, 3);
        p.setPro(0.00001, 4);
        p.setPro(0.1f, 5);
        p.setPro(-1.0, 6);
        p.setPro(123456789.0, 7);
        surfs.pushSurf(p);
        // The same object is reused: init sets all slots back to 0, which is why the second seed's
        // block shows eight zeros.
        p.init(7.0f, 2.0f, -3.5f, 15, 10, 9, 6209);
        surfs.pushSurf(p);

        Seed first;
        first.init(10.0f, 2.0f, -3.25f);
        first.setSurf(surfs, 0);
        // Three header values that are not kept, then the count 3, then the three values. The
        // printed line puts the slot in front: "0 3 1 2 2.5 ".
        first.setInv({7, 8, 9, 3, 1, 2, 2.5f}, 0);
        first.setInv({0, 0, 0, 2, 0.1f, 2e6f}, 5);
        first.setDbtwSeed({{0, 0.0f}, {1, 0.1f}});
        first.nHBD = 3;
        first.nHBA = 7;
        first.nAROM = 2;
        first.setVisHist({2, 0.5f, 0.25f});
        // These lists appear only in the output of the overload that takes a molecule; the plain
        // text has no lines for them.
        first.setcAcR({101, 102, 999}, {12, 40});
        seeds.pushSeed(first);

        Seed second;
        second.init(7.0f, 2.0f, -3.5f);
        second.setSurf(surfs, 1);
        second.setDbtwSeed({{0, 0.1f}, {1, 0.0f}});
        seeds.pushSeed(second);
    }
};

const std::vector<std::string> kHeader = {
    "Printing Seeds : 2",
    "dim 30 20 20 del 0.5  0.5 0.5 CenX 2e+06 CenY 0.1 CenZ -3",
};

const std::vector<std::string> kFirstSeed = {
    "SeedNum: 0", "EXYZ: 10 2 -3.25", "index: 8609", "XYZ: 10.25 2 -3.5", "ABC: 21 10 9", "Pro: 8",
    "\t0: 1", "\t1: 0", "\t2: 0", "\t3: 12.3457", "\t4: 1e-05", "\t5: 0.1", "\t6: -1", "\t7: 1.23457e+08",
    "ProInvs: 2", "\t0 3 1 2 2.5 ", "\t5 2 0.1 2e+06 ", "DbtwSeeds: ", "2 0 0.1 ", "HBDA: 3 7", "nAROM: 2",
    "visHist: 0.5 0.25 ",
};

const std::vector<std::string> kSecondSeed = {
    "SeedNum: 1", "EXYZ: 7 2 -3.5", "index: 6209", "XYZ: 7 2 -3.5", "ABC: 15 10 9", "Pro: 8",
    "\t0: 0", "\t1: 0", "\t2: 0", "\t3: 0", "\t4: 0", "\t5: 0", "\t6: 0", "\t7: 0",
    "ProInvs: 0", "DbtwSeeds: ", "2 0.1 0 ", "HBDA: 0 0", "nAROM: 0", "visHist: ",
};

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace

TEST(SeedFile, LabelledBlocksLineByLine) {
    TwoSeeds t;
    std::ostringstream out;
    printSeeds(out, t.seeds);
    expectLines(out.str(), concat({kHeader, kFirstSeed, kSecondSeed}));
}

TEST(SeedFile, EmptyCollectionGivesTheTwoHeaderLines) {
    SeedVec seeds;
    seeds.geometry = {{97, 97, 97}, {0.5f, 0.5f, 0.5f}, {17.998f, 17.789f, 20.455f}};
    std::ostringstream plain, withMolecule;
    printSeeds(plain, seeds);
    printSeeds(withMolecule, seeds, ProcessPDB());
    const std::string expected =
        "Printing Seeds : 0\n"
        "dim 97 97 97 del 0.5  0.5 0.5 CenX 17.998 CenY 17.789 CenZ 20.455\n";
    EXPECT_EQ(plain.str(), expected);
    EXPECT_EQ(withMolecule.str(), expected);
}

TEST(SeedFile, MoleculeVariantNamesCloseAtomsAndResiduesAndPrintsEmptyRecordsForUnknownNumbers) {
    TwoSeeds t;
    ProcessPDB molecule;
    ATOMStruct ca;
    ca.serial = 101;
    ca.atmName = "CA";
    ca.resName = "GLY";
    ca.chainID = 'A';
    ca.resSeq = 12;
    ATOMStruct c = ca;
    c.serial = 102;
    c.atmName = "C";
    molecule.atomTable[101] = ca;
    molecule.atomTable[102] = c;
    // Keyed by residue number but holding an atom record; the residue line uses its chain, number
    // and residue name.
    molecule.residueTable[12] = c;

    ScratchDir dir;
    const std::string path = dir.file("pocket.seed");
    {
        // The enclosing block destroys the stream, which flushes and closes the file before
        // readText opens it.
        std::ofstream out(path);
        printSeeds(out, t.seeds, molecule);
    }
    // 999 and 40 are in no table: blank chain, residue 0, empty names.
    const std::vector<std::string> closeAtoms = {
        "cAtom: 3", "A 12 GLY 101 CA", "A 12 GLY 102 C", "  0  999 ",
        "cRes: 2",  "A 12 GLY",        "  40 ",
    };
    expectLines(readText(path), concat({kHeader, kFirstSeed, closeAtoms, kSecondSeed, {"cAtom: 0", "cRes: 0"}}));
}

TEST(SeedFile, SeedsThatCannotBeWrittenEndTheRun) {
    TwoSeeds t;
    Seed unlinked = t.seeds.getSeeds()[0];
    unlinked.init(1, 2, 3);
    // init has dropped the distances along with the surface link. Putting distances back leaves
    // the missing link as the only reason for refusal.
    unlinked.setDbtwSeed({{0, 0.0f}});
    Seed noDistances = t.seeds.getSeeds()[1];
    // The mirror case: the surface link stays and only the distances go.
    noDistances.dbtwSeed.reset();
    for (const Seed& seed : {unlinked, noDistances}) {
        try {
            labelledSeedOf(seed);
            ADD_FAILURE() << "a seed without a surface point or distances was taken";
        } catch (const FatalError& e) {
            EXPECT_EQ(e.status, -1);
            EXPECT_EQ(e.message.back(), '\n');
        }
    }
}
