/*
 * Checks the labelled seed format in both directions and its conversion to the numeric format.
 * Text goes through readLabelledSeeds into LabelledSeed values, and these are compared directly,
 * written back as labelled text, or written as numeric text that the numeric reader takes in again
 * as SEED records. Most tests start from kPocketA, the text of one fixture with three seeds, and
 * change single pieces of it with replaced(). The string variant of the reader keeps each number
 * as it was spelled, which the exact text comparisons rely on.
 */
#include "fatal_error.h"
#include "labelled_seed_file.h"
#include "numeric_seed_file.h"
#include "seed_fixtures.h"
#include "seed_reader.h"
#include "grid/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace seedtools;

namespace {

std::vector<LabelledSeed> parse(const std::string& text) {
    std::istringstream in(text);
    std::vector<LabelledSeed> seeds;
    // The reader hands over one seed at a time, and the callback moves it into the list. The text
    // comes from the stream, so the file name here serves the messages.
    readLabelledSeeds<std::string>(in, "pocket_a.seeds", [&](LabelledSeed&& seed, const LabelledHeaderOf<std::string>&) {
        seeds.push_back(std::move(seed));
    });
    return seeds;
}

// Changes one occurrence, the first or with `last` the last, which in a seed file reaches the last
// seed. Text that is not found throws, so a case cannot pass by testing an unchanged fixture.
std::string replaced(std::string text, const std::string& from, const std::string& to, bool last = false) {
    const std::size_t at = last ? text.rfind(from) : text.find(from);
    if (at == std::string::npos) throw std::logic_error("fixture lacks " + from);
    return text.replace(at, from.size(), to);
}

std::string numericOf(const std::vector<LabelledSeed>& seeds) {
    std::ostringstream out;
    writeNumericSeeds(seeds, out);
    return out.str();
}

// Read during static initialisation, before any test body runs, so fixturePath and readText must
// work that early.
const std::string kPocketA = readText(fixturePath("pocket_a.seeds"));

}  // namespace

TEST(LabelledReader, KeepsTheNumbersTheComparisonUses) {
    const std::vector<LabelledSeed> seeds = parse(kPocketA);
    ASSERT_EQ(seeds.size(), 3u);
    // The position is compared as text: "2" must not turn into "2.0".
    EXPECT_EQ(seeds[0].position, (std::array<std::string, 3>{"1.5", "2", "-3.25"}));
    ASSERT_TRUE(seeds[0].invs[0].has_value());
    EXPECT_EQ(*seeds[0].invs[0], (std::vector<std::string>{"1", "2", "2"}));
    EXPECT_EQ(*seeds[0].invs[3], (std::vector<std::string>{"0.5", "0", "0", "0.5"}));
    // A slot that the seed does not list is an empty optional, not an empty vector.
    EXPECT_FALSE(seeds[0].invs[1].has_value());
    EXPECT_FALSE(seeds[0].invs[2].has_value());
    EXPECT_EQ(seeds[0].nHBD, 3);
    EXPECT_EQ(seeds[0].nHBA, 8);
    EXPECT_EQ(seeds[1].nAROM, 5);
    // Entry i of the distance line belongs to seed i, so the third seed has its own 0 in third
    // place.
    EXPECT_EQ(seeds[2].distances, (std::vector<std::string>{"5", "3", "0"}));

    // The variant with close atoms and residues.
    const std::vector<LabelledSeed> b = readLabelledSeedFile<std::string>(fixturePath("pocket_b_atoms.seeds")).seeds;
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[1].position[0], "7");
    EXPECT_EQ(b[1].nHBA, 7);
    EXPECT_EQ(b[1].distances, (std::vector<std::string>{"3", "0"}));
}

TEST(LabelledFile, ReadAndWrittenAgainGivesTheSameBytes) {
    for (const std::string name : {"pocket_a.seeds", "pocket_b_atoms.seeds"}) {
        // Read as strings because a number that went through a double could be printed with
        // another spelling, and the bytes would differ.
        const LabelledSeedFileOf<std::string> file = readLabelledSeedFile<std::string>(fixturePath(name));
        std::ostringstream out;
        writeLabelledHeader(out, file.header);
        // The seed's number is passed in and not taken from the seed, so it follows the order of
        // writing.
        for (std::size_t i = 0; i < file.seeds.size(); ++i) writeLabelledSeed(out, static_cast<int>(i), file.seeds[i]);
        EXPECT_EQ(out.str(), readText(fixturePath(name))) << name;
    }
}

TEST(LabelledFile, KeepsTheHeaderAndTheCloseAtomsAndResidues) {
    const LabelledSeedFileOf<double> file = readLabelledSeedFile<double>(fixturePath("pocket_b_atoms.seeds"));
    EXPECT_EQ(file.header.seedCount, 2);
    EXPECT_EQ(file.header.gridCounts, (std::array<int, 3>{30, 20, 20}));
    EXPECT_EQ(file.header.centre, (std::array<double, 3>{8, 2, -3}));
    const LabelledSeedValues& first = file.seeds[0];
    EXPECT_EQ(first.surfaceIndex, 7);
    EXPECT_EQ(first.gridPosition, (std::array<int, 3>{21, 10, 9}));
    // Exact comparison holds even for -0.3, since the literal and the parsed text both round to
    // the nearest double.
    EXPECT_EQ(first.properties, (std::vector<double>{1, 0, 0.25, 1, 0.5, 0, -0.3, 0}));
    EXPECT_EQ(first.visHist, (std::vector<double>{0.5}));
    ASSERT_TRUE(first.hasCloseLists);
    ASSERT_EQ(first.closeAtoms.size(), 2u);
    EXPECT_EQ(first.closeAtoms[1].chain, 'A');
    EXPECT_EQ(first.closeAtoms[1].resSeq, 12);
    EXPECT_EQ(first.closeAtoms[1].resName, "GLY");
    EXPECT_EQ(first.closeAtoms[1].serial, 102);
    EXPECT_EQ(first.closeAtoms[1].atomName, "C");
    ASSERT_EQ(first.closeResidues.size(), 1u);
    EXPECT_EQ(first.closeResidues[0].resName, "GLY");
}

TEST(LabelledFile, UnknownChainsAndNamesStayTextAndReadBack) {
    LabelledSeed seed = parse(kPocketA)[0];
    seed.hasCloseLists = true;
    // An unknown chain is '\0' and an unknown name is empty in memory. The second atom, fully
    // known, shows that its neighbour's gaps do not shift its fields.
    seed.closeAtoms = {{'\0', 0, "", 999, ""}, {'B', 4, "SER", 31, "OG"}};
    seed.closeResidues = {{'\0', 40, ""}};
    std::ostringstream out;
    writeLabelledSeed(out, 0, seed);
    const std::string block = out.str();
    EXPECT_EQ(block.find('\0'), std::string::npos);
    // The first atom line is a blank for the chain, a separator, 0, an empty name between two
    // blanks, 999, and a blank before the empty atom name. Each field keeps its separator, which
    // is what lets the reader tell a missing name from a missing field.
    EXPECT_NE(block.find("cAtom: 2\n  0  999 \nB 4 SER 31 OG\ncRes: 1\n  40 \n"), std::string::npos) << block;

    // The header states one seed while the block still carries the three distances of its fixture.
    // That is accepted, because a distance line is refused for holding fewer distances than there
    // are seeds, not more. The block was written as number 0, which the reader expects first.
    std::istringstream in("Printing Seeds : 1\ndim 1 1 1 del 1  1 1 CenX 0 CenY 0 CenZ 0\n" + block);
    LabelledSeed back;
    readLabelledSeeds<std::string>(in, "one.seed", [&](LabelledSeed&& read, const LabelledHeaderOf<std::string>&) {
        back = std::move(read);
    });
    ASSERT_EQ(back.closeAtoms.size(), 2u);
    // The chain comes back as a blank, not as the '\0' that was written.
    EXPECT_EQ(back.closeAtoms[0].chain, ' ');
    EXPECT_EQ(back.closeAtoms[0].resName, "");
    EXPECT_EQ(back.closeAtoms[0].serial, 999);
    EXPECT_EQ(back.closeAtoms[0].atomName, "");
    EXPECT_EQ(back.closeAtoms[1].atomName, "OG");
    EXPECT_EQ(back.closeResidues[0].resSeq, 40);
}

TEST(LabelledReader, ToleratesLineEndsAndTrailingBlanksThatEditorsChange) {
    std::string crlf;
    for (char c : kPocketA) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string trimmed = kPocketA;
    // Takes one blank before a line end at a time, searching again from the start, so a run of
    // several blanks goes too. Each pass shortens the text, so the loop ends.
    for (std::size_t at; (at = trimmed.find(" \n")) != std::string::npos;) trimmed.erase(at, 1);
    const std::string expected = numericOf(parse(kPocketA));
    EXPECT_EQ(numericOf(parse(crlf)), expected);
    // Compared in numeric form, which shows that neither the cut blanks nor the empty lines at the
    // end change a value.
    EXPECT_EQ(numericOf(parse(trimmed + "\n\n")), expected);
}

TEST(LabelledFile, TheDescriptionRecordAfterTheLastSeedReadsBackAndIsOptional) {
    const std::string record = "-lat -si 5 -rad 6 -ord 15 -d -vis -l";
    std::ostringstream recorded;
    recorded << kPocketA;
    writeDescriptionRecord(recorded, record);
    EXPECT_EQ(recorded.str(), kPocketA + "Described with: " + record + "\n");
    std::ostringstream none;
    // An empty record writes nothing, not even the label, because a label without options is
    // refused on reading.
    writeDescriptionRecord(none, "");
    EXPECT_EQ(none.str(), "");

    // With the record, with the record and blank lines after it, and without it. The last must
    // still be read and give an empty description.
    for (const std::string& text : {recorded.str(), recorded.str() + "\n \n", kPocketA}) {
        std::istringstream in(text);
        int seeds = 0;
        // The record stands after the last seed, so it is taken from the header returned at the
        // end and not from the one the callback sees.
        const LabelledHeaderOf<std::string> header = readLabelledSeeds<std::string>(
            in, "pocket_a.seeds", [&](LabelledSeed&&, const LabelledHeaderOf<std::string>&) { ++seeds; });
        EXPECT_EQ(seeds, 3);
        EXPECT_EQ(header.description, text == kPocketA ? "" : record);
    }
}

TEST(LabelledReader, RefusesMalformedFilesNamingTheLine) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {replaced(kPocketA, "Printing Seeds : 3", "Printing Seeds : three"),
         "pocket_a.seeds:1: the seed count must be a whole number"},
        {replaced(kPocketA, "SeedNum: 1", "SeedNum: 2"), "pocket_a.seeds:29: expected the line \"SeedNum: 1\""},
        {replaced(kPocketA, "EXYZ: 4.5 2 -3.25", "EXYZ: 4.5 2"),
         "pocket_a.seeds:30: the \"EXYZ: \" line of seed 1 must hold 3 numbers, not 2, found \"EXYZ: 4.5 2\""},
        {replaced(kPocketA, "\t3 4 0.5 0 0 0.5 ", "\t0 4 0.5 0 0 0.5 "),
         "pocket_a.seeds:19: invariant line 2 of seed 0: slots must be 0 to 7 in increasing order"},
        {replaced(kPocketA, "\t4 2 0 1 ", "\t4 3 0 1 "),
         "pocket_a.seeds:46: invariant line 3 of seed 1 states 3 values but holds 2"},
        {replaced(kPocketA, "\t4 2 0 1 ", "\t4 3 0 1 2 "),
         "pocket_a.seeds:49: slot 4 of seed 1 is 3 values, in seed 0 2 values"},
        {replaced(replaced(kPocketA, "\t7 2 0 0 \n", "", true), "ProInvs: 6", "ProInvs: 5", true),
         "pocket_a.seeds:74: slot 7 of seed 2 is absent, in seed 0 2 values"},
        {replaced(kPocketA, "DbtwSeeds: ", "Dbtw: "), "pocket_a.seeds:24: expected the \"DbtwSeeds: \" line of seed 0"},
        {replaced(kPocketA, "3 2 0 3 ", "2 2 0 "),
         "pocket_a.seeds:51: the distance line of seed 1 holds 2 distances, fewer than the 3 seeds of the file"},
        {replaced(kPocketA, "3 2 0 3 ", "3 2 0 "),
         "pocket_a.seeds:51: the distance line of seed 1 states 3 distances but holds 2"},
        {replaced(kPocketA, "EXYZ: 4.5 2 -3.25", "EXYZ: 4.5 nan -3.25"),
         "pocket_a.seeds:30: the \"EXYZ: \" line of seed 1: \"nan\" is not a number"},
        {replaced(kPocketA, "3 2 0 3 ", "3 2 -inf 3 "),
         "pocket_a.seeds:51: the distance line of seed 1: \"-inf\" is not a number"},
        {replaced(kPocketA, "\t4 2 0 1 ", "\t4 2 0 inf "),
         "pocket_a.seeds:46: invariant line 3 of seed 1: \"inf\" is not a number"},
        {replaced(kPocketA, "HBDA: 3 8", "HBDA: 3 x"), "pocket_a.seeds:26: the \"HBDA: \" line of seed 0: \"x\" is not an integer"},
        {kPocketA.substr(0, kPocketA.find("nAROM: 5")),
         "pocket_a.seeds: the file ends before the \"nAROM: \" line of seed 1"},
        {kPocketA + "cRes: 0\n", "pocket_a.seeds:81: text after the last of the 3 seeds"},
        {kPocketA + "Described with: -lat\nDescribed with: -lat\n", "pocket_a.seeds:82: text after the last of the 3 seeds"},
        {kPocketA + "Described with: -lat\nx\n", "pocket_a.seeds:82: text after the last of the 3 seeds"},
        {kPocketA + "Described with:  \n", "pocket_a.seeds:81: the \"Described with: \" line names no option"},
        {replaced(kPocketA, "visHist: 1 \n", "visHist: 1 \ncAtom: 2\nA 1 GLY 5 N\n", true),
         "pocket_a.seeds: the file ends before line 2 under the \"cAtom: \" line of seed 2"},
        {replaced(kPocketA, "visHist: 1 \n", "visHist: 1 \ncAtom: 1\nA x GLY 5 N\ncRes: 0\n", true),
         "pocket_a.seeds:82: line 1 under the \"cAtom: \" line of seed 2, residue number: \"x\" is not an integer"},
        {replaced(kPocketA, "visHist: 1 \n", "visHist: 1 \ncAtom: 0\ncRes: 1\nA12 GLY\n", true),
         "pocket_a.seeds:83: line 1 under the \"cRes: \" line of seed 2 must start with a chain character and a blank"},
    };
    for (const Case& c : cases) {
        try {
            parse(c.text);
            ADD_FAILURE() << "accepted a file that should give: " << c.message;
        } catch (const FatalError& error) {
            // Looks for the expected text inside the message, so more may stand around it. Each
            // case runs even when an earlier one fails.
            EXPECT_NE(error.message.find(c.message), std::string::npos)
                << "message: " << error.message << "\nexpected: " << c.message;
            EXPECT_EQ(error.status, 1);
        }
    }
}

TEST(NumericWriter, WritesSixBlocksBySlotWithMissingSlotsEmpty) {
    // Slot 7 dropped from every seed; slot 2 added to every seed (not a block).
    std::string text = kPocketA;
    // Erases from the tab through the line end, so no empty line stays behind.
    for (std::size_t at; (at = text.find("\t7 2 ")) != std::string::npos;) text.erase(at, text.find('\n', at) - at + 1);
    // The new line goes in front of slot 3 because slots must increase. It is 10 characters long,
    // so the same slot 3 line would match again at `at` + 10; stepping 12 passes it, or the loop
    // would never end. One slot dropped and one added leaves six, so the stated "ProInvs: 6" still
    // holds.
    for (std::size_t at = 0; (at = text.find("\n\t3 4 ", at)) != std::string::npos; at += 12) {
        text.insert(at + 1, "\t2 1 9.5 \n");
    }
    const std::string numeric = numericOf(parse(text));
    // The seed count, then the number of values for slots 0, 3, 4, 5, 6 and 7. Slot 7 is missing
    // from all seeds and counts 0; slot 2 has no place here, so its 9.5 is not written.
    EXPECT_EQ(numeric.substr(0, numeric.find("\n\n") + 2), "3 3 4 2 4 4 0\n\n");
    // The position, six blocks each as slot, count and values, then the counts 3 8 0, and last the
    // number of distances with 0, 2 and 5. The missing slot still gets its line, "7 0".
    const std::string firstSeed = "1.5 2 -3.25\n0 3 1 2 2\n3 4 0.5 0 0 0.5\n4 2 1 0\n5 4 0 0 0 0\n"
                                  "6 4 0.1 0.2 0.3 0.4\n7 0\n3 8 0\n3 0 2 5\n";
    EXPECT_EQ(numeric.substr(numeric.find("\n\n") + 2, firstSeed.size()), firstSeed);

    std::istringstream in(numeric);
    std::vector<SEED> seeds;
    readNumericSeeds(in, "converted", seeds);
    ASSERT_EQ(seeds.size(), 3u);
    // Slot 7 is the sixth block, hence index 5.
    for (const SEED& seed : seeds) EXPECT_TRUE(seed.proInvs[5].empty());

    // Without seeds there is no slot length to state, so the seven header numbers are all 0 and no
    // blank line follows.
    EXPECT_EQ(numericOf({}), "0 0 0 0 0 0 0\n");
}

TEST(Conversion, RoundTripKeepsPositionsBlocksCountsAndDistances) {
    const ScratchDir scratch;
    for (const std::string name : {"pocket_a.seeds", "pocket_b_atoms.seeds"}) {
        const std::string numericPath = scratch.file(name + ".num");
        convertLabelledSeedFile(fixturePath(name), numericPath);
        std::vector<SEED> fromNumeric, fromLabelled;
        // The same function reads both formats, so the numeric copy and the labelled original can
        // be compared as SEED records.
        readSeed(numericPath.c_str(), fromNumeric);
        readSeed(fixturePath(name).c_str(), fromLabelled);
        const std::vector<LabelledSeed> labelled = readLabelledSeedFile<std::string>(fixturePath(name)).seeds;

        // The loop below indexes all three lists with one counter, so the sizes must agree before
        // it starts.
        ASSERT_EQ(fromNumeric.size(), labelled.size()) << name;
        ASSERT_EQ(fromLabelled.size(), labelled.size()) << name;
        auto number = [](const std::string& token) { return std::strtod(token.c_str(), nullptr); };
        for (std::size_t i = 0; i < labelled.size(); ++i) {
            const SEED& seed = fromNumeric[i];
            const LabelledSeed& want = labelled[i];
            EXPECT_EQ(seed.x, number(want.position[0]));
            EXPECT_EQ(seed.y, number(want.position[1]));
            EXPECT_EQ(seed.z, number(want.position[2]));
            for (std::size_t k = 0; k < 6; ++k) {
                // kNumericBlockSlots gives the labelled slot for each numeric block. The optional
                // is dereferenced without a check, so both fixtures must hold all six slots in
                // every seed.
                const std::vector<std::string>& values = *want.invs[static_cast<std::size_t>(kNumericBlockSlots[k])];
                ASSERT_EQ(seed.proInvs[k].size(), values.size());
                for (std::size_t v = 0; v < values.size(); ++v) EXPECT_EQ(seed.proInvs[k][v], number(values[v]));
            }
            EXPECT_EQ(seed.nHBD, want.nHBD);
            EXPECT_EQ(seed.nHBA, want.nHBA);
            EXPECT_EQ(seed.nAROM, want.nAROM);
            ASSERT_EQ(seed.dbtwSeed.size(), want.distances.size());
            EXPECT_EQ(seed.nDbtw, static_cast<int>(want.distances.size()));
            for (std::size_t k = 0; k < want.distances.size(); ++k) EXPECT_EQ(seed.dbtwSeed[k], number(want.distances[k]));

            // Reading the labelled file directly gives the same record.
            const SEED& direct = fromLabelled[i];
            EXPECT_EQ(direct.x, seed.x);
            EXPECT_EQ(direct.proInvs, seed.proInvs);
            EXPECT_EQ(direct.dbtwSeed, seed.dbtwSeed);
            EXPECT_EQ(direct.neibDis, seed.neibDis);
            EXPECT_EQ(direct.nHBD + direct.nHBA + direct.nAROM, seed.nHBD + seed.nHBA + seed.nAROM);
        }
    }
}

TEST(Conversion, RefusesInputThatIsNotLabelledAndOutputThatCannotBeWritten) {
    const ScratchDir scratch;
    const std::string numericPath = scratch.file("refuse.num");
    // Makes a proper numeric file first, so the refusal below is about the format and not about a
    // missing or damaged input.
    convertLabelledSeedFile(fixturePath("pocket_a.seeds"), numericPath);
    try {
        convertLabelledSeedFile(numericPath, scratch.file("refuse2.num"));
        ADD_FAILURE() << "a numeric file was taken for a labelled one";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.message,
                  numericPath + " is not a labelled seed file: its first line does not start with \"Printing Seeds : \"\n");
    }
    const std::string unwritable = scratch.file("no_such_dir/out.num");
    try {
        convertLabelledSeedFile(fixturePath("pocket_a.seeds"), unwritable);
        ADD_FAILURE() << "wrote into a missing folder";
    } catch (const FatalError& error) {
        // Compared up to the colon; the reason that follows is left open.
        EXPECT_EQ(error.message.rfind("Cannot create the numeric seed file " + unwritable + ": ", 0), 0u)
            << error.message;
        EXPECT_EQ(error.status, 1);
    }
}

TEST(Conversion, ARefusedInputKeepsTheEarlierFileAndLeavesNothingElse) {
    // The fault lies in the last seed, after the others have been written out.
    const ScratchDir scratch;
    const std::string numericPath = scratch.file("pocket.num");
    convertLabelledSeedFile(fixturePath("pocket_a.seeds"), numericPath);
    const std::string earlier = readText(numericPath);
    // The last "nAROM: 0" is replaced, so the fault comes after most of the file has been read
    // without complaint.
    const std::string broken = scratch.write("broken.seeds", replaced(kPocketA, "nAROM: 0", "nAROM: x", true));
    EXPECT_THROW(convertLabelledSeedFile(broken, numericPath), FatalError);
    EXPECT_EQ(readText(numericPath), earlier);
    std::size_t files = 0;
    // An empty name yields the scratch folder itself. A partly written file left under another
    // name would appear here as a further entry and fail both the name check and the count of two.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.file(""))) {
        EXPECT_TRUE(entry.path().filename() == "pocket.num" || entry.path().filename() == "broken.seeds")
            << entry.path();
        ++files;
    }
    EXPECT_EQ(files, 2u);
}
