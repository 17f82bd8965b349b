/*
 * Runs the seedsearch program as a whole and checks what it prints: rounded numbers, the line of
 * column directions, pocket names, self hits, all-pairs tables and refused options. Only the
 * rounding test calls a function directly; the others hand an argument text to run(), which starts
 * the program in the fixture folder, then cut the output into rows with table() or key them with
 * rowsByPair(). Many checks hold one run against another, so two ways to the same answer must
 * print the same values. Files written on the way go into the scratch folder.
 */
#include "seedsearch/seedsearch_run.h"

#include "result_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace seedtools;

namespace fs = std::filesystem;

namespace {

// For the files the tests open themselves: run() changes folder only for the program it starts, so
// a relative fixture name would not resolve here.
const std::string kFixtures = std::string(TEST_DATA_DIR) + "/seedsearch";

// The rows below the header, keyed by query and target.
std::map<std::pair<std::string, std::string>, std::vector<std::string>> rowsByPair(const std::string& out) {
    // The map sorts by names, so the printed order is lost, and a repeated pair would keep its
    // last row. Tests that depend on the order of rows use table() directly.
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> rows;
    const auto lines = table(out);
    for (std::size_t i = 1; i < lines.size(); ++i) rows[{lines[i][0], lines[i][1]}] = lines[i];
    return rows;
}

// A folder of prepared sets as scripts/prepare leaves them: the pocket in
// pocket.seed or protein.seed inside a folder named after the structure.
std::string preparedSets() {
    const std::string root = scratch().file("prepared");
    for (const auto& [folder, file, source] :
         std::vector<std::array<std::string, 3>>{{"kinase_x", "pocket.seed", "collection/a_three.seeds"},
                                                 {"kinase_y", "protein.seed", "collection/sub/b_other.seeds"},
                                                 {"one", "site.seeds", "site_a.seeds"},
                                                 {"two", "site.seeds", "collection/copy_of_a.seeds"}}) {
        // The scratch folder is shared by the whole process, so both calls have to accept a folder
        // or file that is already there.
        fs::create_directories(root + "/" + folder);
        fs::copy_file(kFixtures + "/" + source, root + "/" + folder + "/" + file,
                      fs::copy_options::overwrite_existing);
    }
    return root;
}

}  // namespace

// Digits of 0 ask for the full value. A number with more whole digits than asked is still written
// out to the unit, so 12345.6 at 4 digits gives 12346 and not 12350.
TEST(PrintedNumbers, RoundToSignificantDigits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {0.6842375724172973, 4, "0.6842"},
        {0.6842375724172973, 2, "0.68"},
        {0.6842375724172973, 0, "0.6842375724172973"},
        {1.0, 4, "1"},
        {999.0, 4, "999"},
        {12345.6, 4, "12346"},  // whole, not 1.235e+04
        {-2.5e6, 3, "-2500000"},
        {0.000123456, 3, "0.000123"},
        {1.5e-7, 4, "1.5e-07"},
        {0.0, 4, "0"},
        {nan, 4, "nan"},
        {-std::numeric_limits<double>::infinity(), 4, "-inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatRounded(c.value, c.digits), c.text) << c.value << " to " << c.digits;
        if (std::isfinite(c.value) && c.digits > 0) {
            const double back = std::stod(formatRounded(c.value, c.digits));
            // Half a unit in the last kept digit is at most this share of the value. For 0.6842 at
            // 4 digits the bound is about 0.00034 and the real error about 0.00004. For zero the
            // bound is zero, so it must read back exactly.
            EXPECT_LE(std::fabs(back - c.value), 0.5 * std::pow(10.0, -c.digits + 1) * std::fabs(c.value));
        }
    }
}

TEST(ResultTable, DirectionLineAboveTheHeaderNamesEveryColumnWithADirection) {
    // The score variants add six columns, so the direction line is tested at its longest here; the
    // plain line is compared further down.
    const ProgramRun r = run("site_a.seeds --db collection --score-variants");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = split(r.out, '\n');
    EXPECT_EQ(lines[0],
              "# higher is more similar: score, pairs, coverage_query, coverage_target, pairs_within_2A, "
              "score_larger, score_mean, score_geomean, score_larger_pos, score_mean_pos, score_geomean_pos; "
              "lower is more similar: rank, AVG, SUM, avgRP, navgRP, rmsd");
    // Every column but the names and the seed counts has a direction.
    for (const std::string& column : split(lines[1], '\t')) {
        // A name counts only as a whole word: the leading space keeps avgRP from matching inside
        // navgRP, and the mark after it keeps score from matching score_mean. The last name, rmsd,
        // has no mark after it and is looked for at the end of the line.
        const bool listed = lines[0].find(" " + column + ",") != std::string::npos ||
                            lines[0].find(" " + column + ";") != std::string::npos ||
                            lines[0].substr(lines[0].size() - column.size() - 1) == " " + column;
        const bool none = column == "query" || column == "target" || column.rfind("seeds_", 0) == 0;
        // Exactly one of the two may hold, so a new column fails here until it is given a
        // direction or exempted above.
        EXPECT_NE(listed, none) << column;
    }
    EXPECT_EQ(split(run("site_a.seeds --db collection --format csv").out, '\n')[0],
              split(run("site_a.seeds --db collection").out, '\n')[0]);
    const std::string plain = split(run("site_a.seeds --db collection").out, '\n')[0];
    // The newlines on both sides make the help carry the direction line whole, as a line of its
    // own.
    EXPECT_NE(run("--help").out.find("\n" + plain + "\n"), std::string::npos) << "--help names the directions";
}

TEST(ResultTable, DigitsRoundTheTextAndJsonKeepsEveryDigit) {
    // Row 0 is the header, so the five rows are four hits; column 3 is the score. The same hit is
    // read at three settings, and leaving out --digits rounds to four.
    const auto full = table(run("site_a.seeds --db collection --digits 0").out);
    const auto rounded = table(run("site_a.seeds --db collection").out);
    const auto two = table(run("site_a.seeds --db collection --digits 2").out);
    ASSERT_EQ(full.size(), 5u);
    ASSERT_EQ(rounded.size(), 5u);
    EXPECT_EQ(full[3][3], "0.6842375724172973");
    EXPECT_EQ(rounded[3][3], "0.6842");
    EXPECT_EQ(two[3][3], "0.68");
    EXPECT_EQ(rounded[3][7], "0.1754");  // AVG
    EXPECT_EQ(rounded[4][7], "999");
    const std::string json = run("site_a.seeds --db collection --format json --digits 2").out;
    // The run asks for 2 digits, yet the full score must appear: the option applies to the text
    // tables only.
    EXPECT_NE(json.find("\"score\": 0.6842375724172973"), std::string::npos) << json;
}

TEST(PocketNames, ChosenByTheUserTheSameAsQueryAndTarget) {
    const std::string sets = preparedSets();
    // The prepared sets' folders name their pockets; two site.seeds would
    // share a name and keep their paths instead.
    const ProgramRun chosen = run("'" + sets + "/kinase_x/pocket.seed' --db '" + sets + "' --self --digits 0");
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    // The pairs come sorted by target, so the list expected below is alphabetical and says nothing
    // about rank. With --self the query is among its own targets.
    const auto rows = rowsByPair(chosen.out);
    std::vector<std::string> targets;
    for (const auto& [pair, row] : rows) {
        EXPECT_EQ(pair.first, "kinase_x");
        targets.push_back(pair.second);
    }
    EXPECT_EQ(targets, (std::vector<std::string>{"kinase_x", "kinase_y", "one/site.seeds", "two/site.seeds"}));

    // A list's second column names its pocket; a line without one is named
    // as a file found in a folder is.
    const std::string list = scratch().file("named.list");
    // The unnamed stream closes at the end of this statement, so the list is complete on disk
    // before the program reads it. The spaces around the last line's tab and name must be trimmed.
    std::ofstream(list) << kFixtures << "/site_a.seeds\tmy site\n"
                        << sets << "/kinase_y/protein.seed\n"
                        << kFixtures << "/collection/a_three.seeds  \t  three  \n";
    // Without --symmetric a pair is printed once, with the pocket listed earlier as the query,
    // hence the order of names in these keys.
    const auto named = rowsByPair(run("--all '" + list + "'").out);
    EXPECT_EQ(named.count({"my site", "kinase_y"}), 1u);
    EXPECT_EQ(named.count({"my site", "three"}), 1u);
    EXPECT_EQ(named.count({"kinase_y", "three"}), 1u);

    // --names path: the path as given or listed, as before.
    const auto paths = rowsByPair(run("collection/a_three.seeds --db collection.list --names path").out);
    EXPECT_EQ(paths.count({"collection/a_three.seeds", "collection/a_turned.seeds"}), 1u);

    // Packing keeps the chosen names of a list; a search of the packed file
    // names its pockets as the list does.
    const std::string packed = scratch().file("named.pack");
    ASSERT_EQ(run("pack '" + list + "' '" + packed + "'").status, 0);
    // Compared at full digits, so packing may change neither the names nor the last digit of a
    // number.
    EXPECT_EQ(run("--all '" + packed + "' --digits 0").out, run("--all '" + list + "' --digits 0").out);
}

TEST(SelfHits, TheQuerysOwnFileIsLeftOutUnlessAsked) {
    // The same file by another path counts as itself; a copy does not.
    for (const char* query : {"collection/a_three.seeds", "./collection/sub/../a_three.seeds"}) {
        const auto rows = rowsByPair(run(std::string(query) + " --db collection").out);
        // The collection has four pockets, so leaving out the query gives three rows. The second
        // path climbs back out of sub to the same file, which a comparison of path texts would
        // miss.
        EXPECT_EQ(rows.size(), 3u) << query;
        EXPECT_EQ(rows.count({"a_three", "a_three"}), 0u) << query;
    }
    const auto withSelf = table(run("collection/a_three.seeds --db collection --self").out);
    ASSERT_EQ(withSelf.size(), 5u);
    // A pocket against itself scores 1 and must come first, right below the header.
    EXPECT_EQ(withSelf[1][1], "a_three");
    EXPECT_EQ(withSelf[1][3], "1");
    EXPECT_EQ(rowsByPair(run("collection/copy_of_a.seeds --db collection").out).count({"copy_of_a", "a_turned"}), 1u);
    EXPECT_EQ(rowsByPair(run("site_a.seeds --db collection").out).count({"site_a", "copy_of_a"}), 1u);

    // A packed collection holds no files: the same name and the same numbers
    // count as itself, a copy under another name does not.
    const std::string packed = scratch().file("self.pack");
    ASSERT_EQ(run("pack collection '" + packed + "'").status, 0);
    // The whole outputs are compared, so the packed search must also agree in the order of its
    // rows and in its header.
    EXPECT_EQ(run("collection/a_three.seeds --db '" + packed + "'").out,
              run("collection/a_three.seeds --db collection").out);
    EXPECT_EQ(run("collection/a_three.seeds --db '" + packed + "' --self").out,
              run("collection/a_three.seeds --db collection --self").out);
    EXPECT_EQ(run("site_a.seeds --db '" + packed + "'").out, run("site_a.seeds --db collection").out);
}

TEST(AllPairs, SymmetricGivesEachPocketsSearchAsOneBlock) {
    const ProgramRun r = run("--all collection --symmetric --digits 0");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = table(r.out);
    // Four pockets, each against the other three, give 12 rows below the header.
    ASSERT_EQ(rows.size(), 1u + 12u);
    // Each pocket's block is what a search with it as the query gives.
    const char* const files[] = {"a_three.seeds", "a_turned.seeds", "copy_of_a.seeds", "sub/b_other.seeds"};
    for (std::size_t q = 0; q < 4; ++q) {
        const auto search = table(run(std::string("collection/") + files[q] + " --db collection --digits 0").out);
        ASSERT_EQ(search.size(), 4u);
        // Block q starts after the header and q blocks of three: for q = 2 the rows are 7 to 9.
        // This holds only while the files above are listed in the order the program takes the
        // collection.
        for (std::size_t k = 1; k < 4; ++k) EXPECT_EQ(rows[3 * q + k], search[k]) << files[q];
    }
}

TEST(AllPairs, MatrixHoldsEveryScoreOnceAPairAndItsSelfScores) {
    const ProgramRun r = run("--all collection --matrix --digits 0");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto matrix = table(r.out);
    ASSERT_EQ(matrix.size(), 5u) << r.out;
    EXPECT_EQ(matrix[0], (std::vector<std::string>{"pocket", "a_three", "a_turned", "copy_of_a", "b_other"}));
    // This table has each pair once, under the earlier pocket, so the loop looks up only b > a and
    // checks the mirrored cell against the same score. A missing pair makes at() throw and fails
    // the test.
    const auto pairs = rowsByPair(run("--all collection --digits 0").out);
    for (std::size_t a = 1; a < 5; ++a) {
        ASSERT_EQ(matrix[a].size(), 5u);
        EXPECT_EQ(matrix[a][0], matrix[0][a]);
        for (std::size_t b = a + 1; b < 5; ++b) {
            EXPECT_EQ(matrix[a][b], matrix[b][a]);
            EXPECT_EQ(matrix[a][b], pairs.at({matrix[0][a], matrix[0][b]})[3]);
        }
    }
    // The diagonal cannot come from the pair table, which has no self pairs, so it is checked
    // against a search with --self.
    EXPECT_EQ(rowsByPair(run("collection/sub/b_other.seeds --db collection --self --digits 0").out)
                  .at({"b_other", "b_other"})[3],
              matrix[4][4]);

    // Both directions: row = query, as the symmetric rows say.
    const auto both = table(run("--all collection --matrix --symmetric --digits 0").out);
    const auto symmetric = rowsByPair(run("--all collection --symmetric --digits 0").out);
    for (std::size_t a = 1; a < 5; ++a) {
        for (std::size_t b = 1; b < 5; ++b) {
            // The symmetric rows leave out self pairs, so a lookup on the diagonal would throw.
            if (a == b) continue;
            EXPECT_EQ(both[a][b], symmetric.at({both[0][a], both[0][b]})[3]);
        }
    }
    // split() knows nothing of quoting, so this comparison relies on names without commas.
    EXPECT_EQ(table(run("--all collection --matrix --format csv").out, ','), table(run("--all collection --matrix").out));
}

// Each refusal must exit with status 1, print nothing to the normal output and explain itself in
// the error text. The message is searched for as a part, so a case may give only the words that
// matter to it.
TEST(ResultTable, RefusesOptionsThatDoNotGoTogether) {
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"--all collection --matrix --top 3", "--matrix holds every pair: it takes neither --top nor --min-score"},
        {"--all collection --matrix --min-score 0.5", "--matrix holds every pair"},
        {"--all collection --matrix --format json", "--matrix writes tsv or csv, not json"},
        {"site_a.seeds --db collection --symmetric", "--matrix and --symmetric go with --all"},
        {"site_a.seeds --db collection --matrix", "--matrix and --symmetric go with --all"},
        {"site_a.seeds --db collection --names nick", "--names takes chosen or path, not \"nick\""},
        {"site_a.seeds --db collection --digits 18", "--digits takes 0 to 17"},
        {"site_a.seeds --db collection --digits -1", "--digits"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = run(c.arguments);
        EXPECT_EQ(r.status, 1) << c.arguments;
        EXPECT_EQ(r.out, "") << c.arguments;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << ": " << r.err;
    }
}
