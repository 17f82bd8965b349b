/*
 * Turns the program's argument list into a filled CommandLine or refuses it by throwing a
 * FatalError that carries the usage text. A search for a help word comes first, then one walk over
 * the words stores values and switches, and required or conflicting options are checked after the
 * walk because options may come in any order. Numbers are read by scanFloat and scanInt, which
 * skip leading white space, take one sign and ignore trailing characters. The help search and the
 * walk share one set of value-taking options, so both agree on which words are values. The text
 * builders return strings and print nothing.
 */
#include "command_line.h"

#include "fatal_error.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <set>

namespace seedtools {

namespace {

// The descriptor's binomial table covers Zernike orders up to this one.
constexpr int kMaxZernikeOrder = 29;

// The six characters isspace accepts in the C locale, written out so that the answer depends
// neither on the current locale nor on whether char is signed.
bool isCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Skips the white space and one sign the scanf conversions accept; the sign is
// returned in `negative`. Returns the position of the first digit (or other
// character), or nullptr when a second sign follows the first.
const char* skipToDigits(const char* p, const char* end, bool& negative) {
    while (p < end && isCSpace(*p)) ++p;
    negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
        // std::from_chars accepts a minus sign itself, so without this test "--5" would have its
        // second sign read there and come out as 5.
        if (p < end && (*p == '+' || *p == '-')) return nullptr;
    }
    // May equal `end`, for empty or all-blank text; from_chars then reports invalid_argument on
    // the empty range and the scan fails.
    return p;
}

// Returned rather than thrown, so that the throw stays visible at each call. On POSIX systems an
// exit status of -1 reaches the shell as 255, the number the help text gives for a refused command
// line.
FatalError refusal(const std::string& program, const std::string& text) {
    return FatalError(Usage(program, text), -1);
}

// Must hold exactly the options whose branch in parseCommandLine calls value(). An option missing
// here would escape the test for a last word without a value and read past the end of `args`; a
// switch listed here by mistake would make asksForHelp skip the word after it.
const std::set<std::string>& optionsWithValue() {
    static const std::set<std::string> options = {"-s", "-xlp", "-d",   "-o",  "-p",  "-q", "-l",
                                                  "-mol2", "-sf", "-rad", "-sa", "-ord", "-si", "-j"};
    return options;
}

bool isHelpWord(const std::string& arg) { return arg == "-h" || arg == "--help"; }

// Whether -h or --help stands where an option word is expected (not as the
// value of another option).
bool asksForHelp(const std::vector<std::string>& args) {
    // Starts at 1 because args[0] is the program name.
    for (size_t i = 1; i < args.size(); ++i) {
        if (isHelpWord(args[i])) return true;
        // Steps over the option's value: in "-o -h" the -h is an output prefix, not a request for
        // help. When the option is the last word the index passes the end and the loop simply
        // stops.
        if (optionsWithValue().count(args[i])) ++i;
    }
    return false;
}

}  // namespace

// Leaves `value` untouched on failure. Trailing characters do not count as failure, so "6.5A"
// gives 6.5; "inf" and "nan" are accepted too, and a caller that needs a finite number must test
// for it.
bool scanFloat(const std::string& text, float& value) {
    const char* end = text.data() + text.size();
    bool negative = false;
    const char* p = skipToDigits(text.data(), end, negative);
    if (!p) return false;
    float magnitude = 0.0f;
    // Preset to invalid_argument so that text without a hexadecimal prefix goes straight to the
    // decimal attempt below.
    std::from_chars_result result{p, std::errc::invalid_argument};
    // from_chars does not accept the "0x" prefix in its hex format, so it is stepped over here:
    // "0x10" gives 16 and "0x1p3" gives 8.
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        result = std::from_chars(p + 2, end, magnitude, std::chars_format::hex);
    }
    // Also reached when nothing readable follows the prefix: "0xg" is then read as the decimal 0
    // before the x. A hexadecimal value out of range is not tried again, since its error is a
    // different one.
    if (result.ec == std::errc::invalid_argument) {
        result = std::from_chars(p, end, magnitude, std::chars_format::general);
    }
    if (result.ec != std::errc()) return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

// Decimal digits alone are read, stopping at the first other character: "15.7" gives 15 and "0x10"
// gives 0. `value` is left untouched on failure.
bool scanInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    bool negative = false;
    const char* p = skipToDigits(text.data(), end, negative);
    if (!p) return false;
    long long magnitude = 0;
    const auto result = std::from_chars(p, end, magnitude);
    // The magnitude may be one above INT_MAX at this point because the sign is not applied yet:
    // "-2147483648" is a valid int, while "2147483648" passes here and is refused by the test
    // after the sign.
    if (result.ec != std::errc() || magnitude > static_cast<long long>(INT_MAX) + 1) return false;
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT_MAX) return false;
    value = static_cast<int>(signedValue);
    return true;
}

// `text` ends the first line of the message. It is the option word, the rejected value or a whole
// sentence, so "-rad abc" is reported as "error for abc".
std::string Usage(const std::string& program, const std::string& text) {
    return program + " error for " + text + "\n" +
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
           "\t-lsc ligand single center option\n";
}

// The limits and defaults here are plain text, not taken from the code. The range given for -ord,
// for instance, has to be changed together with kMaxZernikeOrder.
std::string helpText(const std::string& program) {
    return "Usage: " + program +
           " -s MAP_smol.dx -o PREFIX -mol2 MOLECULE.mol2 [options]\n"
           "\n"
           "Builds the surface of a molecule on the grid of its APBS accessibility map, maps\n"
           "the molecule's properties onto it, places seeds on it and describes every seed by\n"
           "local 3D Zernike invariants of the surface's shape and properties, written to the\n"
           "seed descriptor file PREFIX.seed.\n"
           "\n"
           "Options may come in any order and may repeat: a later value replaces an earlier\n"
           "one, a switch once set stays set. An option that takes a value takes the next\n"
           "argument, even when it begins with '-'. At least three arguments are needed.\n"
           "\n"
           "Required:\n"
           "  -s FILE      APBS accessibility map, OpenDX (APBS 'write smol dx'); its grid is\n"
           "               the grid of the whole run\n"
           "  -o PREFIX    beginning of every output file name (below)\n"
           "  -mol2 FILE   atoms and bonds of the molecule, MOL2 format\n"
           "\n"
           "Optional inputs:\n"
           "  -d FILE      APBS electrostatic potential map in kT/e, OpenDX (APBS 'write pot\n"
           "               dx'), on the grid of -s; enables the potential property\n"
           "  -q FILE      PQR file of the molecule (charges and radii); also the atom file\n"
           "               of -psel. The seed file names the close atoms and residues by\n"
           "               its chains, residue names and numbers\n"
           "  -xlp FILE    XLOGP3 output for the molecule (per-atom hydrophobicity and\n"
           "               aromatic flags); enables the hydrophobicity property\n"
           "  -l FILE      ligand, PDB format: only the pocket the ligand faces is described\n"
           "               and the seeds are reduced to the ligand interface\n"
           "  -p FILE      PDB file; accepted and stored, read by no stage\n"
           "  -sf FILE     end the run after the property grids, with exit status 255 and\n"
           "               no seed descriptor file; FILE is not read\n"
           "\n"
           "Numbers:\n"
           "  -rad R       radius in Angstrom of the local descriptor sphere around each seed\n"
           "               (> 0, default 6)\n"
           "  -ord N       Zernike order of the local descriptors (1 to 29, default 15)\n"
           "  -si N        seed interval in grid steps of the selection by interval (> 0,\n"
           "               default 5)\n"
           "  -sa D        distance in Angstrom of the selection by surface atoms, -psel\n"
           "               (> 0, default 3.5)\n"
           "  -j N         threads for the per-seed and per-point stages (default 1; 0: one\n"
           "               per core); the results are the same for every N\n"
           "\n"
           "Switches:\n"
           "  -ar          aromaticity property (its flags come from the -xlp file)\n"
           "  -vis         local descriptors of the visibility property as well\n"
           "  -psel        select seeds by the surface atoms of the -q file instead of by\n"
           "               interval (needs -q)\n"
           "  -lat         select seeds -si grid steps apart as by interval, but nearest first\n"
           "               to a lattice fixed to the surface (its centre and principal\n"
           "               axes, spacing -si steps) instead of in the grid's order: where the\n"
           "               grid falls moves the seeds far less\n"
           "  -lsel        with -l: keep the seeds whose surface point lies within 5 Angstrom\n"
           "               of a ligand atom (whatever the ligand's size), then list the\n"
           "               ligand's atom records on standard output\n"
           "  -lsc         with -l: extract the pocket as seen from the ligand's centre alone\n"
           "  -lcs         with -l: derive the interface radius from the size of the pocket\n"
           "  -dx          write the OpenDX grids listed below\n"
           "  -ldx         accepted and stored; no effect\n"
           "  -h, --help   print this text and exit with status 0\n"
           "  --version    alone: print the version and the commit of the build\n"
           "\n"
           "Fixed: the visibility radius is 4.8 Angstrom whatever -rad says; the\n"
           "hydrogen-bond property is always mapped and described.\n"
           "\n"
           "Separate pieces of the surface (sealed cavities, two molecules in one map): only\n"
           "the seeds of the piece holding most seeds are described, since no walk along\n"
           "the surface joins two pieces. Dropped seeds are counted on standard output\n"
           "(\"DROP n OF m SEEDS\") and each dropped piece's seeds, surface points and grid\n"
           "box are given in a warning on standard error.\n"
           "\n"
           "Files written (PREFIX is the value of -o):\n"
           "  PREFIX.seed       seed descriptor file (unless the run ends earlier)\n"
           "  PREFIX_su.dx      surface grid                    with -dx\n"
           "  PREFIX_vi.dx      visibility grid                 with -dx\n"
           "  PREFIX_ep.dx      electrostatic potential grid    with -d and -dx\n"
           "  PREFIX_hb.dx      hydrogen-bond grid              with -dx\n"
           "  PREFIX_XlogP.dx   hydrophobicity grid             with -xlp and -dx\n"
           "  PREFIX_arom.dx    aromaticity grid                with -ar and -dx\n"
           "  PREFIX_poc.dx     pocket surface, compacted       with -l, -lcs and -dx\n"
           "  PREFIX_seed.dx    seed grid                       with -dx\n"
           "\n"
           "Progress goes to standard output. Exit status: 0 on success; 255 for a refused\n"
           "command line, for -sf and for most fatal input errors; 1 for a map that cannot be\n"
           "read, for an atom file (-mol2, -q, -xlp, -l) that cannot be opened or holds no\n"
           "atoms (refused before any work), for a run whose selection keeps no seed (no seed\n"
           "file is written) and for an output file that cannot be written (an earlier file\n"
           "of that name is left as it was).\n";
}

// Reads names that parseCommandLine fills in as its last step, so it belongs after a parse that
// did not end in a help request.
std::string outputEcho(const RunConfig& config) {
    return "OUTPUT FNS: " + config.out.epDx + " " + config.out.suDx + " " + config.out.seedDx + "\n";
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    const std::string program = args.empty() ? "seeddesc" : args[0];
    CommandLine result;
    // Comes before the argument count and all other checks, so "-h" alone works and a help word
    // wins even beside an unknown option. The result then holds an untouched config, and the
    // caller has to look at `help` before using it.
    if (asksForHelp(args)) {
        result.help = true;
        return result;
    }
    // Four entries are the program name and three arguments.
    if (args.size() < 4) throw refusal(program, "NUM of argument less then 3\n");

    RunConfig& c = result.config;
    // Presence is tracked apart from the stored strings, so an empty argument after -s or -mol2
    // counts as given; an empty -o is refused separately below.
    bool haveSmol = false, haveOut = false, haveMol2 = false;
    for (size_t i = 1; i < args.size(); ++i) {
        // The reference stays bound to the option word even after value() has moved `i` on to its
        // argument.
        const std::string& option = args[i];
        // This is the bounds check for value(), which makes none of its own.
        if (optionsWithValue().count(option) && i + 1 == args.size()) throw refusal(program, option);
        // Moves the loop index on to the argument, so the loop's own increment then lands on the
        // next option. A branch must call it exactly once per option; a second call would swallow
        // the following option.
        auto value = [&]() -> const std::string& { return args[++i]; };
        auto positiveFloat = [&](float& target) {
            const std::string& text = value();
            float v = 0.0f;
            // Written as !(v > 0) so that NaN, for which each comparison is false, is refused
            // together with zero and negatives. Infinity passes that test and needs isfinite.
            if (!scanFloat(text, v) || !(v > 0.0f) || !std::isfinite(v)) throw refusal(program, text);
            target = v;
        };
        // `largest` is inclusive: with kMaxZernikeOrder, "-ord 29" is taken and "-ord 30" refused.
        auto positiveInt = [&](int& target, int largest) {
            const std::string& text = value();
            int v = 0;
            if (!scanInt(text, v) || v <= 0 || v > largest) throw refusal(program, text);
            target = v;
        };
        if (option == "-s") {
            c.smolDx = value();
            haveSmol = true;
        } else if (option == "-xlp") {
            c.xlogpFile = value();
            c.hasXlogp = true;
        } else if (option == "-d") {
            c.potDx = value();
            c.hasPot = true;
        } else if (option == "-o") {
            c.outPrefix = value();
            haveOut = true;
        } else if (option == "-p") {
            c.pdbFile = value();
            c.hasPdb = true;
        } else if (option == "-q") {
            c.pqrFile = value();
            c.hasPqr = true;
        } else if (option == "-l") {
            c.ligandPdb = value();
            c.hasLigand = true;
        } else if (option == "-mol2") {
            c.mol2File = value();
            haveMol2 = true;
        } else if (option == "-sf") {
            c.seedDxInput = value();
            c.hasSeedDxInput = true;
        } else if (option == "-rad") {
            positiveFloat(c.LZDrad);
        } else if (option == "-sa") {
            positiveFloat(c.surfAtomDist);
        } else if (option == "-ord") {
            positiveInt(c.zernikeOrder, kMaxZernikeOrder);
        } else if (option == "-si") {
            positiveInt(c.seedInterval, INT_MAX);
        } else if (option == "-j") {
            // Read here instead of through positiveInt because 0 is a valid thread count, meaning
            // one per core.
            const std::string& text = value();
            int v = 0;
            if (!scanInt(text, v) || v < 0) throw refusal(program, text);
            c.jobs = v;
        } else if (option == "-ar") {
            c.aromaticity = true;
        } else if (option == "-vis") {
            c.visDescriptors = true;
        } else if (option == "-psel") {
            c.selByAtom = true;
        } else if (option == "-lat") {
            c.selByLattice = true;
        } else if (option == "-lsel") {
            c.selClosestLigand = true;
        } else if (option == "-lsc") {
            c.ligandSingleCenter = true;
        } else if (option == "-lcs") {
            c.pocketSizeInterface = true;
        } else if (option == "-dx") {
            c.writeDx = true;
        } else if (option == "-ldx") {
            c.ldx = true;
        } else {
            // Words that match no option end here, including a stray file name, since there are no
            // positional arguments.
            throw refusal(program, option);
        }
    }
    // Every run reads the map and the molecule and writes under the prefix.
    if (!haveSmol) throw refusal(program, "-s");
    // The required options are tested one after another, so a command line lacking several is
    // refused for the first missing one.
    if (!haveOut) throw refusal(program, "-o");
    if (!haveMol2) throw refusal(program, "-mol2");
    // An empty prefix would write hidden files named ".seed", "_su.dx"...
    if (c.outPrefix.empty()) throw refusal(program, "-o needs a non-empty output prefix");
    // The selection by surface atoms reads the atoms of the -q file; without
    // one it would select from nothing.
    if (c.selByAtom && !c.hasPqr) {
        throw refusal(program, "-psel selects seeds by the atoms of a PQR file: give one with -q");
    }
    // Tested after the loop, so the conflict is found whichever of the two switches came first.
    if (c.selByAtom && c.selByLattice) throw refusal(program, "-lat and -psel select seeds two ways: give one");
    // Derived once all words are read, because -o may repeat and the names must follow the last
    // prefix.
    c.out = outputNames(c.outPrefix);
    return result;
}

}  // namespace seedtools
