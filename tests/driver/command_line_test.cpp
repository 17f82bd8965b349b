/*
 * Checks how an argument list becomes a RunConfig, or a FatalError that carries the usage text.
 * Most tests go through small helpers that add the program name and the three required options, so
 * a case lists only what it varies. The other tests call the usage and help texts and the number
 * scanners directly, and compare the options that a lattice run records. Tables of cases use
 * non-fatal checks, so one bad row does not hide the rows after it.
 */
#include "command_line.h"
#include "description_record.h"

#include "fatal_error.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

using Args = std::vector<std::string>;

// Puts the program name in front, as in argv, so callers pass only the arguments that follow it.
// The name also appears in the error text, which the refusal test relies on.
CommandLine parse(const Args& args) {
    Args all = {"seeddesc"};
    all.insert(all.end(), args.begin(), args.end());
    return parseCommandLine(all);
}

// For lines that should give a run: a refusal escapes as an exception and fails the test, while an
// unexpected help request is reported and the config is still returned.
RunConfig parseRun(const Args& args) {
    const CommandLine line = parse(args);
    EXPECT_FALSE(line.help);
    return line.config;
}

// The three options every run needs, followed by the given ones.
Args minimal(const Args& more = {}) {
    Args args = {"-s", "map_smol.dx", "-o", "out", "-mol2", "mol.mol2"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Gathers the 14 on/off fields so that one comparison covers them all. The tests for defaults and
// for every option compare with vectors of length 14, so a switch added here needs both lengths
// raised.
std::vector<bool> switches(const RunConfig& c) {
    return {c.hasPot,         c.hasPdb,         c.hasPqr,           c.hasLigand,          c.hasXlogp,
            c.hasSeedDxInput, c.aromaticity,    c.visDescriptors,   c.selByAtom,          c.selClosestLigand,
            c.ligandSingleCenter, c.pocketSizeInterface, c.writeDx, c.ldx};
}

// Brackets keep empty arguments and blanks visible in failure messages: an empty prefix shows as
// [-o][].
std::string joined(const Args& args) {
    std::string text;
    for (const auto& a : args) text += "[" + a + "]";
    return text;
}

}  // namespace

TEST(Usage, IsTheErrorLineFollowedByTheSixteenFixedLines) {
    // The comparison is exact, down to the uneven blanks and tabs before the options. The second
    // argument appears in the first line alone.
    EXPECT_EQ(Usage("prog", "-x"),
              "prog error for -x\n"
              " REQUIRED:\n"
              " \t-s  *_smol.dx\n"
              "\t-p pdb file name\n"
              " \t-o output File name\n"
              " \t-rad local LZDrad in Angstrom\n"
              " OPTIONAL:\n"
              " \t-ord Zernike order default 15\n"
              " \t-d  *_pot.dx\n"
              "\t-q pqr file name\n"
              " \t-l \tligand pdb\n"
              " \t-lsel  select seed by Ligand\n"
              " \t-psel  select seed by surface Atom\n"
              " \t-si seed interval default 1 (take every si seed)\n"
              " \t-sf seed dx file\n"
              "\t-vis radius(to use visibility seed selection)\n"
              "\t-lsc ligand single center option\n");
}

TEST(ParseCommandLine, RefusesWithTheUsageTextAndStatusMinusOne) {
    struct Case {
        Args args;
        // What Usage() receives as its second argument: an option, a rejected value or a whole
        // sentence.
        std::string text;
    };
    // The text brings its own line end and Usage() adds another, so a blank line follows it in the
    // message.
    const std::string tooFew = "NUM of argument less then 3\n";
    // A bad value is reported by itself, without its option, whereas a missing value or a missing
    // required option is reported by the option's name. In the -vis row, 4 is refused because -vis
    // takes no value and 4 is then read as an option. The value 1e39 is a valid double but exceeds
    // the float range, so it is refused like inf.
    const std::vector<Case> cases = {
        {{}, tooFew},
        {{"-dx", "-ar"}, tooFew},
        {{"-s", "a.dx"}, tooFew},
        // Three switches pass the count; the run still lacks its map.
        {{"-dx", "-ar", "-vis"}, "-s"},
        {minimal({"-x"}), "-x"},
        {minimal({"-S", "b.dx"}), "-S"},
        {minimal({"-vis", "4"}), "4"},
        {minimal({"-si", "0"}), "0"},
        {minimal({"-ord", "-2"}), "-2"},
        {minimal({"-ord", "30"}), "30"},
        {minimal({"-rad", "0"}), "0"},
        {minimal({"-rad", "-1.5"}), "-1.5"},
        {minimal({"-rad", "inf"}), "inf"},
        {minimal({"-rad", "1e39"}), "1e39"},
        {minimal({"-rad", "nan"}), "nan"},
        {minimal({"-rad", "+-3"}), "+-3"},
        {minimal({"-rad", ""}), ""},
        {minimal({"-sa", "abc"}), "abc"},
        {minimal({"-si", "99999999999"}), "99999999999"},
        {minimal({"-si", "x5"}), "x5"},
        {minimal({"-j", "-1"}), "-1"},
        {minimal({"-j", "many"}), "many"},
        // A value missing at the end of the line.
        {{"-s", "a.dx", "-o", "out", "-mol2"}, "-mol2"},
        {minimal({"-rad"}), "-rad"},
        // A run without one of the three options it always uses.
        {{"-o", "out", "-mol2", "m.mol2"}, "-s"},
        {{"-s", "a.dx", "-mol2", "m.mol2"}, "-o"},
        {{"-s", "a.dx", "-o", "out", "-dx"}, "-mol2"},
        // The selection by surface atoms has no atoms to select by.
        {minimal({"-psel"}), "-psel selects seeds by the atoms of a PQR file: give one with -q"},
        {minimal({"-psel", "-p", "x.pdb", "-lsel"}), "-psel selects seeds by the atoms of a PQR file: give one with -q"},
        // An empty prefix would give hidden output files.
        {minimal({"-o", ""}), "-o needs a non-empty output prefix"},
    };
    for (const Case& c : cases) {
        try {
            parse(c.args);
            // Reached only if parsing did not throw; the failure is non-fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << joined(c.args) << ": accepted";
        } catch (const FatalError& e) {
            // The whole message is compared, so each case also checks that the fixed usage lines
            // follow its own text.
            EXPECT_EQ(e.message, Usage("seeddesc", c.text)) << joined(c.args);
            EXPECT_EQ(e.status, -1) << joined(c.args);
        }
    }
}

TEST(ParseCommandLine, DefaultsOfAMinimalRun) {
    const RunConfig c = parseRun(minimal());
    EXPECT_EQ(c.smolDx, "map_smol.dx");
    EXPECT_EQ(c.outPrefix, "out");
    EXPECT_EQ(c.mol2File, "mol.mol2");
    // Exact comparison is fine for these floats: the defaults are plain literals, not results of
    // arithmetic.
    EXPECT_EQ(c.LZDrad, 6.0f);
    EXPECT_EQ(c.zernikeOrder, 15);
    EXPECT_EQ(c.surfAtomDist, 3.5f);
    EXPECT_EQ(c.seedInterval, 5);
    EXPECT_EQ(c.visRadius, 4.8f);
    EXPECT_EQ(c.jobs, 1);
    // With only the required options given, none of the optional inputs or switches may be on.
    EXPECT_EQ(switches(c), std::vector<bool>(14, false));
}

TEST(ParseCommandLine, StoresEveryOptionAndTakesValuesThatLookLikeOptions) {
    // An option that takes a value consumes the next argument whatever it looks like. The tail is
    // therefore read as -mol2 with "-s", -s with "-o" and -o with "-dx"; the -dx that turns on
    // grid writing is the first argument. -psel is accepted here because -q is present.
    const RunConfig c = parseRun({"-dx",  "-d",   "p_pot.dx", "-p",   "x.pdb", "-q",   "x.pqr", "-l",
                                  "l.pdb", "-xlp", "x.xlp",   "-sf",  "s.dx",  "-rad", "8",     "-ord",
                                  "20",    "-sa",  "2.25",    "-si",  "3",     "-ar",  "-vis",  "-psel",
                                  "-lsel", "-lsc", "-lcs",    "-ldx", "-mol2", "-s",   "-s",    "-o",
                                  "-o",    "-dx"});
    EXPECT_EQ(c.potDx, "p_pot.dx");
    EXPECT_EQ(c.pdbFile, "x.pdb");
    EXPECT_EQ(c.pqrFile, "x.pqr");
    EXPECT_EQ(c.ligandPdb, "l.pdb");
    EXPECT_EQ(c.xlogpFile, "x.xlp");
    EXPECT_EQ(c.seedDxInput, "s.dx");
    EXPECT_EQ(c.mol2File, "-s");
    EXPECT_EQ(c.smolDx, "-o");
    EXPECT_EQ(c.outPrefix, "-dx");
    EXPECT_EQ(c.LZDrad, 8.0f);
    EXPECT_EQ(c.visRadius, 4.8f);  // follows the default radius, not -rad
    EXPECT_EQ(c.zernikeOrder, 20);
    EXPECT_EQ(c.surfAtomDist, 2.25f);
    EXPECT_EQ(c.seedInterval, 3);
    EXPECT_EQ(switches(c), std::vector<bool>(14, true));
}

TEST(ParseCommandLine, RepeatedOptionsKeepTheLastValueAndSwitchesStaySet) {
    // "12abc" is accepted as order 12, since a number is read up to the first character that does
    // not fit. Giving -dx twice leaves it on rather than toggling it.
    const RunConfig c = parseRun({"-o", "run1", "-dx", "-s", "a.dx", "-si", "2", "-mol2", "m.mol2", "-o", "run2",
                                  "-si", "7", "-dx", "-ord", "12abc"});
    EXPECT_EQ(c.outPrefix, "run2");
    // The output names must come from the final prefix, not from the first -o seen.
    EXPECT_EQ(c.out.seedFile, "run2.seed");
    EXPECT_EQ(parseRun(minimal({"-j", "0"})).jobs, 0);  // one thread per core
    EXPECT_EQ(parseRun(minimal({"-j", "3", "-j", "2"})).jobs, 2);
    EXPECT_EQ(c.seedInterval, 7);
    EXPECT_EQ(c.zernikeOrder, 12);
    EXPECT_TRUE(c.writeDx);
}

TEST(ParseCommandLine, OutputNamesAreThePrefixAndTheirSuffixes) {
    const RunConfig c = parseRun(minimal());
    EXPECT_EQ(c.out.suDx, "out_su.dx");
    EXPECT_EQ(c.out.viDx, "out_vi.dx");
    EXPECT_EQ(c.out.epDx, "out_ep.dx");
    EXPECT_EQ(c.out.hbDx, "out_hb.dx");
    EXPECT_EQ(c.out.xlogpDx, "out_XlogP.dx");
    EXPECT_EQ(c.out.aromDx, "out_arom.dx");
    EXPECT_EQ(c.out.pocDx, "out_poc.dx");
    EXPECT_EQ(c.out.seedDx, "out_seed.dx");
    EXPECT_EQ(c.out.seedFile, "out.seed");
    // The potential grid is echoed even without -d.
    EXPECT_EQ(outputEcho(c), "OUTPUT FNS: out_ep.dx out_su.dx out_seed.dx\n");

    // The prefix is 405 characters long, and the derived name must hold all of it, without cutting
    // at a fixed buffer size.
    const std::string longPrefix = "/tmp/" + std::string(400, 'p');
    EXPECT_EQ(parseRun({"-s", "a.dx", "-mol2", "m", "-o", longPrefix}).out.seedDx, longPrefix + "_seed.dx");
}

TEST(ParseCommandLine, HelpWordsWinWhereAnOptionIsExpected) {
    // Help outranks the errors that these lines would otherwise give: too few arguments for a lone
    // "-h", the bad radius "abc", and the unknown "-x". So an error found early must not end the
    // parse before a later help word is seen.
    const std::vector<Args> help = {
        {"--help"}, {"-h"}, {"-dx", "-h"}, {"-rad", "abc", "--help"}, {"-x", "-h"}, minimal({"--help"}),
    };
    for (const Args& args : help) EXPECT_TRUE(parse(args).help) << joined(args);

    // Directly after -o or -mol2 the help words are ordinary values, so this line is a complete
    // run.
    const CommandLine asValue = parse({"-o", "--help", "-s", "a.dx", "-mol2", "-h"});
    EXPECT_FALSE(asValue.help);
    EXPECT_EQ(asValue.config.outPrefix, "--help");
    EXPECT_EQ(asValue.config.mol2File, "-h");
}

TEST(HelpText, DescribesEveryOptionAndEveryFileWritten) {
    const std::string text = helpText("seeddesc");
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the usage line.
    EXPECT_EQ(text.rfind("Usage: seeddesc -s ", 0), 0u);
    // Each entry must begin a line after two blanks, so a mention in running text does not count.
    // The blank that ends the switch names keeps a longer option with the same beginning from
    // matching.
    for (const char* option : {"-s FILE", "-o PREFIX", "-mol2 FILE", "-d FILE", "-q FILE", "-xlp FILE", "-l FILE",
                               "-p FILE", "-sf FILE", "-rad R", "-ord N", "-si N", "-sa D", "-ar ", "-vis ",
                               "-psel ", "-lsel ", "-lsc ", "-lcs ", "-dx ", "-ldx ", "-h, --help"}) {
        EXPECT_NE(text.find(std::string("\n  ") + option), std::string::npos) << option;
    }
    // Pins the documented defaults, which the help text must state as the parser applies them: 6,
    // 15, 5, 3.5 and 4.8 are also the values checked for a minimal run.
    for (const char* detail : {"default 6)", "1 to 29, default 15)", "default 5)", "default 3.5)", "4.8 Angstrom",
                               "PREFIX.seed ", "PREFIX_su.dx ", "PREFIX_vi.dx ", "PREFIX_ep.dx ", "PREFIX_hb.dx ",
                               "PREFIX_XlogP.dx ", "PREFIX_arom.dx ", "PREFIX_poc.dx ", "PREFIX_seed.dx "}) {
        EXPECT_NE(text.find(detail), std::string::npos) << detail;
    }
}

TEST(ScanNumbers, FollowTheFormattedInputConversions) {
    struct FloatCase {
        const char* text;
        bool ok;
        float value;
    };
    // Leading blanks are skipped, one sign is allowed, and the longest usable start counts: "1e2e"
    // gives 100, and "1e" gives 1 because its exponent has no digits. Hexadecimal is read too:
    // "0x1p3" is 1 * 2^3 = 8, and a bare "0x" gives 0. Text without a number at its start fails.
    const std::vector<FloatCase> floats = {
        {"7.5x", true, 7.5f}, {" \t8", true, 8.0f},  {"+3", true, 3.0f},   {"-2.5", true, -2.5f},
        {".5", true, 0.5f},   {"5.", true, 5.0f},    {"1e2e", true, 100.0f}, {"1e", true, 1.0f},
        {"0x1p3", true, 8.0f}, {"0x", true, 0.0f},   {"abc", false, 0},    {"", false, 0},
        {"-", false, 0},      {"+-1", false, 0},     {"--1", false, 0},    {" x1", false, 0},
    };
    for (const auto& c : floats) {
        // No case expects -99, so a scan that reports success without storing a value is caught.
        float v = -99.0f;
        EXPECT_EQ(scanFloat(c.text, v), c.ok) << c.text;
        // After a failed scan the content of v is left unchecked, so callers should not count on
        // it.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    struct IntCase {
        const char* text;
        bool ok;
        int value;
    };
    // Integers stop at the first character that is not a digit, so "1e3" is 1 and "29.9" is 29,
    // unlike in the float scan. Both ends of the int range are accepted, while 2147483648, one
    // above INT_MAX, is refused instead of wrapping.
    const std::vector<IntCase> ints = {
        {"12abc", true, 12},         {" -2", true, -2},          {"+7", true, 7},
        {"1e3", true, 1},            {"29.9", true, 29},         {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN}, {"2147483648", false, 0}, {"abc", false, 0},
        {"", false, 0},              {"+-1", false, 0},
    };
    for (const auto& c : ints) {
        int v = -99;
        EXPECT_EQ(scanInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(DescriptionRecord, OnlyARunWithTheLatticeRecordsItsOptions) {
    struct Case {
        Args more;
        std::string record;
    };
    // Without -lat the record is empty whatever else is given. With it, -si, -rad and -ord are
    // written with their values even when left at the defaults 5, 6 and 15, while file options
    // appear by name without their path, so "-d pot.dx" becomes "-d". The radius is printed
    // briefly, as 6.1, although a float cannot hold that value exactly.
    const Case cases[] = {
        {{}, ""},
        {{"-vis", "-d", "pot.dx", "-si", "3", "-rad", "5.5"}, ""},
        {{"-lat"}, "-lat -si 5 -rad 6 -ord 15"},
        {{"-lat", "-si", "3", "-rad", "6.1", "-ord", "10", "-d", "pot.dx", "-xlp", "x.txt", "-ar", "-vis"},
         "-lat -si 3 -rad 6.1 -ord 10 -d -xlp -ar -vis"},
        // The pocket's switches count only with a ligand.
        {{"-lat", "-lsel", "-lsc", "-lcs"}, "-lat -si 5 -rad 6 -ord 15"},
        {{"-lat", "-l", "lig.pdb", "-lsel", "-lsc", "-lcs"}, "-lat -si 5 -rad 6 -ord 15 -l -lsel -lsc -lcs"},
    };
    for (const Case& c : cases) {
        // The required -s, -o and -mol2 are part of each parsed line but do not appear in the
        // expected records.
        EXPECT_EQ(descriptionRecord(parseRun(minimal(c.more))), c.record) << c.record;
    }
}
