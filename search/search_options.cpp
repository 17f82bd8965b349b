/*
 * Turns the argument list of seedsearch into a SearchOptions value and holds the help text.
 * parseSearchOptions makes one pass over the arguments that stores values and remembers which
 * options were typed, then settles defaults that depend on other options, then checks
 * combinations, and last assigns the positional arguments by mode. That order matters: the
 * combination checks read the settings after --local has changed them, and do not depend on where
 * an option stood on the line. A request for help leaves the first pass at once, so none of the
 * later checks apply to it.
 */
#include "search_options.h"

#include "command_arguments.h"
#include "table_columns.h"

namespace seedtools {

// Refusals go through in.fail, and the code after such a call relies on it not returning: the pack
// case, for one, reads positional[1] right after refusing any count other than two.
SearchOptions parseSearchOptions(const std::vector<std::string>& args, bool stderrIsTerminal) {
    SearchOptions options;
    SearchSettings& settings = options.settings;
    settings.progress = stderrIsTerminal;
    // These flags tell an option that was typed from a default of the same value. "--all DB --top
    // 100" keeps 100 hits per query although 100 is also the default, whereas plain "--all DB" has
    // its limit lifted to 0 further down.
    bool topGiven = false;
    bool local = false;
    bool normGiven = false;
    bool positionWeightGiven = false;
    bool minScoreGiven = false;
    std::vector<std::string> positional;
    CommandArguments in(args, "seedsearch", "seedsearch --help");
    // Only the first word selects packing; a later "pack" is an ordinary positional argument. The
    // word is consumed here, so that positional holds just the collection and the output file for
    // the mode check at the end.
    if (!args.empty() && args[0] == "pack") {
        options.mode = SearchOptions::Mode::Pack;
        in.next();
    }
    while (!in.done()) {
        const std::string arg = in.next();
        if (arg == "-h" || arg == "--help") {
            // Returns before the checks, so "--help" works on a line that lacks a query or a
            // collection. Arguments before it have been read already and can still be refused.
            options.mode = SearchOptions::Mode::Help;
            return options;
        } else if (arg == "--db") {
            options.db = in.value(arg);
        } else if (arg == "--all") {
            if (options.mode == SearchOptions::Mode::Pack) in.fail("pack takes no --all");
            options.mode = SearchOptions::Mode::All;
            // The value of --all is the collection itself, kept in the same field as that of --db,
            // so that later code opens options.db whichever mode was chosen.
            options.db = in.value(arg);
        } else if (readMatchOption(in, arg, settings.match)) {
            continue;
        } else if (arg == "--top") {
            settings.top = in.count(arg);
            topGiven = true;
        } else if (arg == "--min-score") {
            settings.minScore = in.number(arg);
            minScoreGiven = true;
        } else if (arg == "-j") {
            settings.threads = in.count(arg);
        } else if (arg == "--format") {
            const std::string& name = in.value(arg);
            // html is not a TableFormat: it sets the page flag and leaves style.format alone. Each
            // --format sets the flag anew, so "--format html --format csv" ends with a CSV table.
            options.page = name == "html";
            if (!options.page && !parseTableFormat(name, options.style.format)) {
                in.fail("--format takes tsv, json, csv or html, not \"" + name + "\"");
            }
        } else if (arg == "--views") {
            options.pageViews = in.count(arg);
        } else if (arg == "--digits") {
            options.style.digits = in.count(arg);
            // 17 significant digits are enough for a double to read back as the same number, so
            // more would add nothing; 0 passes this test and asks for the shortest such text.
            if (options.style.digits > 17) in.fail("--digits takes 0 to 17 (0: every digit)");
        } else if (arg == "--names") {
            const std::string& name = in.value(arg);
            if (!parsePocketNames(name, options.names)) in.fail("--names takes chosen or path, not \"" + name + "\"");
        } else if (arg == "--self") {
            settings.self = true;
        } else if (arg == "--symmetric") {
            settings.symmetric = true;
        } else if (arg == "--matrix") {
            options.matrix = true;
        } else if (arg == "-o") {
            options.outputPath = in.value(arg);
        } else if (arg == "--progress") {
            settings.progress = true;
        } else if (arg == "--no-progress") {
            settings.progress = false;
        } else if (arg == "--keep-going") {
            settings.keepGoing = true;
        } else if (arg == "--strict") {
            settings.strict = true;
        } else if (arg == "--mixed-ok") {
            settings.mixedOk = true;
        } else if (arg == "--score-norm") {
            const std::string& name = in.value(arg);
            if (!parseScoreNorm(name, settings.score.norm)) {
                in.fail("--score-norm takes larger, mean, geomean or query, not \"" + name + "\"");
            }
            // Remembered so that --local does not replace a norm that was typed, on either side of
            // it on the line.
            normGiven = true;
        } else if (arg == "--position-weight") {
            settings.score.positionWeight = in.number(arg);
            positionWeightGiven = true;
        } else if (arg == "--significance") {
            settings.significance = true;
        } else if (arg == "--local") {
            // Only noted here: what --local changes depends on options that may still follow, so
            // it is applied after the loop.
            local = true;
        } else if (arg == "--position-scale") {
            settings.score.positionScaleA = in.number(arg);
        } else if (arg == "--candidates") {
            settings.candidates = in.count(arg);
            if (settings.candidates == 0) in.fail("--candidates must be at least 1 (--exact matches every pocket)");
        } else if (arg == "--exact") {
            settings.exact = true;
        } else if (arg == "--compact") {
            options.compact = true;
        } else if (arg == "--score-variants") {
            options.scoreVariants = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // An argument that starts with '-' and got this far is unknown. A lone "-" has size 1
            // and is therefore taken as a positional argument.
            in.fail("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }

    checkMatchSettings(in, settings.match);
    // A local search scores the query's own seeds, and a match scattered over
    // a large surface must not count as a find: the matched seeds have to
    // superpose, so the positions weigh in fully unless told otherwise.
    if (local) {
        // "--local --score-norm mean" keeps the mean norm but still gets position weight 1, since
        // the two defaults are replaced independently.
        if (!normGiven) settings.score.norm = ScoreNorm::Query;
        if (!positionWeightGiven) settings.score.positionWeight = 1.0;
    }
    // Written as a negated range so that NaN is refused too: a comparison with NaN is false, which
    // makes the negation true. The plain test "below 0 or above 1" would let it through.
    if (!(settings.score.positionWeight >= 0.0 && settings.score.positionWeight <= 1.0)) {
        in.fail("--position-weight must lie in [0, 1]");
    }
    if (!(settings.score.positionScaleA > 0.0)) in.fail("--position-scale must be above 0");
    // A seed of a whole surface has its distances spread far beyond a
    // pocket's: their running sums stay apart at every bin, and not one pair
    // is accepted (every score 0, measured on FKBP12's pocket against whole
    // surfaces).
    if (settings.score.norm == ScoreNorm::Query && settings.match.histogram == NeighbourHistogram::Cumulative) {
        in.fail("--histogram cumulative pairs no seed of a pocket with a whole surface: not with --local or "
                "--score-norm query");
    }
    // The background was measured on the documented score alone; read
    // against another score it would claim a significance it does not have.
    if (settings.significance) {
        // A default-constructed SearchSettings supplies the documented weights, threshold and
        // histogram. Exact comparison of the numbers is enough, because an option left out keeps
        // the very same value, and a typed default such as "--threshold 2" reads as that value
        // too.
        const SearchSettings documented;
        const MatchSettings& m = settings.match;
        // The norm and the position weight are also seen after --local: plain --local has turned
        // them into Query and 1, so it is refused together with --significance. The position scale
        // is not compared, since the weight of the position agreement has to be 0 here anyway.
        if (m.w1 != documented.match.w1 || m.w2 != documented.match.w2 || m.w3 != documented.match.w3 ||
            m.T != documented.match.T || m.histogram != documented.match.histogram ||
            settings.score.norm != ScoreNorm::Larger ||
            settings.score.positionWeight != 0.0) {
            in.fail("--significance holds for the documented score only (weights 1 1 1, threshold 2, "
                    "--score-norm larger, --position-weight 0)");
        }
    }
    // Built once the scale is final and known to be positive: "--score-variants --position-scale
    // 3" gives variants with scale 3, the same as the reverse order.
    if (options.scoreVariants) settings.variants = standardScoreVariants(settings.score.positionScaleA);

    if (options.compact && options.mode != SearchOptions::Mode::Pack) in.fail("--compact is an option of pack");
    // From here the mode is fixed. The cases refuse what does not belong to them and then give the
    // positional arguments their meaning: collection and output for Pack, none for All, query
    // files for Search.
    switch (options.mode) {
        case SearchOptions::Mode::Pack:
            if (options.matrix || settings.symmetric) in.fail("--matrix and --symmetric go with --all");
            // A collection given by --db would compete with the first positional argument, so its
            // presence is refused along with a wrong count.
            if (positional.size() != 2 || !options.db.empty()) in.fail("pack takes a collection and an output file");
            options.db = positional[0];
            options.packOutput = positional[1];
            break;
        case SearchOptions::Mode::All:
            if (!positional.empty()) in.fail("--all takes no query files, found " + positional[0]);
            // The flags are tested rather than the values, so even "--top 0", which would drop
            // nothing, is refused with --matrix.
            if (options.matrix && (topGiven || minScoreGiven)) {
                in.fail("--matrix holds every pair: it takes neither --top nor --min-score");
            }
            // Matches the refusal in writeScoreMatrix, but comes before any pocket is read or
            // compared.
            if (options.matrix && options.style.format == TableFormat::Json) {
                in.fail("--matrix writes tsv or csv, not json");
            }
            // Clustering wants every pair: --all keeps all rows unless --top says otherwise.
            if (!topGiven) settings.top = 0;
            break;
        case SearchOptions::Mode::Search:
            if (options.matrix || settings.symmetric) in.fail("--matrix and --symmetric go with --all");
            if (positional.empty()) in.fail("no query seed file given");
            if (options.db.empty()) in.fail("no collection given: --db DB");
            options.queries = positional;
            break;
        // Help returns from inside the loop, so this case only keeps the switch complete.
        case SearchOptions::Mode::Help: break;
    }
    return options;
}

// Joins the names of resultColumns() into the text, so the column list and the direction line
// follow the table's own definition. The defaults quoted in the prose, such as 100 for --top or 4
// for --digits, are typed by hand and have to be changed together with the settings they describe.
std::string searchHelpText() {
    std::string columns;
    for (const TableColumn& column : resultColumns()) columns += (columns.empty() ? "" : ", ") + column.name;
    // The text is a raw string literal in three pieces, broken where the column names and the
    // direction line are inserted. A raw literal ends at the first closing parenthesis followed
    // directly by a double quote, so the prose must not contain that pair of characters; line
    // breaks and blanks in it are printed as they stand.
    return R"(Usage: seedsearch QUERY.seed... --db DB [options]
       seedsearch --all DB [options]
       seedsearch pack DB OUT [--compact] [--keep-going] [-j N] [--progress]
       seedsearch view A.seed B.seed --protein-a A --protein-b B -o OUT [...]

Ranks the pockets of a collection by their similarity to each query pocket
(seedmatch's matching, summarised by one pocket score in [0, 1]), or compares
every pocket of a collection with every other (each unordered pair once, the
earlier pocket as the query; --symmetric: both ways). A query's hit on its
own file is left out (--self keeps it). `seedsearch view` shows one comparison as
files to look at (seedsearch view --help).

DB, the collection, is one of:
  a folder       every seed file below it (.seed or .seeds, labelled or
                 numeric form), found recursively, in order of their paths
  a list file    seed files one a line (blank lines and '#' lines skipped;
                 relative paths are taken from the list's folder), each
                 optionally followed by a tab and the pocket's name
  a packed file  written by `seedsearch pack DB OUT`: every pocket's numbers
                 in one binary file, mapped instead of parsed

Matching (as seedmatch's four numbers):
  --weights W1 W2 W3  weights of the descriptor distance, the neighbour-
                      histogram distance and the surface-distance
                      disagreement (default 1 1 1)
  --threshold T       a pair is accepted when its score is below T (default 2)
  --histogram H       how the seeds' histograms of surface distances to the
                      other seeds are compared: bin by bin (binned, default,
                      as seedmatch) or as running sums over the bins
                      (cumulative: a seed moved by a fraction of a step
                      changes them little)

Score (defaults: the documented score):
  --score-norm N        divide the sum of the pair terms by the larger seed
                        count (larger, default), their mean (mean), their
                        geometric mean (geomean) or the query's seed count
                        (query: how well the query is found within the
                        target, whatever else the target holds)
  --position-weight W   in [0, 1]: how much each pair's distance after the
                        superposition of the matched seeds counts (default 0)
  --position-scale D    distance in Angstrom at which a pair's position
                        agreement is one half (default 2)
  --local               local search, for a pocket against whole surfaces:
                        --score-norm query and --position-weight 1 unless
                        given (with --all the earlier pocket is the query)
  --score-variants      add the columns score_larger, score_mean,
                        score_geomean and, with the positions at full weight,
                        score_larger_pos, score_mean_pos, score_geomean_pos

Significance:
  --significance   add the column p_value: how often an unrelated pair of
                   pockets with these two seed counts scores at least as
                   high (below 0.01: fewer than 1 in 100 unrelated pairs of
                   this size do; in a search of N pockets about N * p
                   unrelated hits score as high by chance). Only with the
                   documented score (default weights, threshold and norm)

Output:
  --names N        chosen (default): each pocket by the name after the tab
                   of its list line, else its seed file's name without
                   .seed/.seeds, or for protein.seed and pocket.seed the
                   name of their folder (the prepared set's); pockets that
                   would share a name keep their paths. path: by the path as
                   given or listed (a packed file: the name it stores)
  --self           keep a query's hit on its own file (the same file; in a
                   packed collection, the same name and the same numbers)
  --symmetric      with --all: every pair in both directions, each pocket's
                   hits as one block
  --matrix         with --all: a square matrix of scores instead of rows,
                   pockets in collection order, the first row and column
                   their names; a pair's score on both sides of the diagonal
                   (with --symmetric, row = query), the diagonal each
                   pocket against itself
  --digits N       significant digits of the printed numbers (default 4;
                   0: every digit, the shortest text that reads back as the
                   same number); JSON always carries every digit
  --top K          hits kept per query, best first (default 100; 0: all;
                   with --all every row unless given)
  --min-score S    keep only hits scoring at least S
  --format F       tsv (default), json, csv or html: one page that opens from
                   disk, with the table (sortable, filterable), a 3D view of
                   the superposition of each top hit and, with --all, the
                   score matrix ordered by a clustering; each pocket's
                   protein and ligand are the protein.pqr (or protein.pdb)
                   and ligand.pdb beside its seed file
  --views N        with --format html, the hits ranked N or better of each
                   query get a 3D view (default 20)
  -o FILE          write the table to FILE (atomically) instead of
                   standard output
  --progress       progress bar on standard error (the default when standard
                   error is a terminal); --no-progress turns it off

First pass (a packed collection):
  --candidates K   match each query with the K pockets whose signatures
                   (seed count, mean invariants, counts and extent) are most
                   like its own (default 2000)
  --exact          match each query with every pocket
  --compact        (pack) hold the invariants in 16 bits each instead of
                   exactly: half the size, scores differ in later digits

Running:
  -j N             threads (default 1; 0: every core); the output is the
                   same for every N
  --keep-going     skip seed files that cannot be read, and pockets whose
                   name holds a control character (it would break the
                   table's rows), list them at the end and end with status 2
  --strict         refuse two pockets whose invariant blocks differ in length
                   (different -ord, missing properties) instead of comparing
                   them over the values both have, with a warning; refuse a
                   list that names one file twice instead of warning
  --mixed-ok       compare pockets whose seed files record different
                   description options (seeddesc -lat and its numbers, or
                   none), with a warning, instead of refusing them
  -h, --help       this text
  --version        alone: the version and the commit of the build

Columns: )" + columns + R"(.
The line above the header (TSV, CSV) says which way each column goes:
)" + directionLine(resultColumns()) + R"(
(with --score-variants, every score_ column is higher is more similar).
A collection that holds no pocket is refused (status 1): a folder without
.seed or .seeds files (compressed seed files are not read), an empty list,
an empty file. Only regular files are read: a device or a FIFO is refused.

JSON is UTF-8: a name whose bytes are not UTF-8 is written with U+FFFD in
place of each byte that is not (the TSV and CSV tables keep the bytes).
JSON adds "transform": the superposition behind rmsd and pairs_within_2A,
which moves the target's seeds onto the query's (x_query = rotation *
x_target + translation), as {"rotation": [[3 numbers] x 3, row by row],
"translation": [3 numbers]}.

Exit status: 0 done; 1 bad command line, unreadable input or a refused
pair (nothing written); 2 done with --keep-going after skipping files.
)";
}

}  // namespace seedtools
