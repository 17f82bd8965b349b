/*
 * Turns the outcome of a search into one HTML page that carries its own data. pageData collects
 * the table rows, the column help, the pockets, the viewed comparisons and, for a search of every
 * pair, the score matrix into one JSON object; scriptSafeJson makes that text fit for a script
 * element, and writeResultsPage sets it between the embedded style, body and scripts. The parts
 * refer to each other by position: a view names its table row and its two pockets by index, and
 * its pairs name seeds by index, so these arrays must keep their order.
 */
#include "results_page.h"

#include "comparison_view.h"
#include "fatal_error.h"
#include "page_assets.h"
#include "pocket_structures.h"
#include "result_table.h"
#include "score_clustering.h"
#include "seed_neighbourhood.h"

#include <cmath>
#include <filesystem>
#include <cstddef>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace seedtools {

namespace {

// What each column of the table means and which way is "more similar"; a
// column not listed here is shown with its name alone.
struct ColumnHelp {
    const char* name;
    const char* direction;  // "higher", "lower" or ""
    const char* meaning;
};

const ColumnHelp kColumnHelp[] = {
    {"query", "", "the pocket searched for"},
    {"target", "", "the pocket of the collection compared with it"},
    {"rank", "lower", "the target's place among the query's hits, 1 the best"},
    {"score", "higher",
     "the pocket score in [0, 1]: the accepted seed pairs' agreement (1 - pair score / threshold) summed and "
     "divided by the larger seed count; 1 only when every seed of both pockets pairs perfectly"},
    {"pairs", "higher", "the number of seed pairs the matching accepted"},
    {"coverage_query", "higher", "pairs / the query's seed count"},
    {"coverage_target", "higher", "pairs / the target's seed count"},
    {"AVG", "lower", "seedmatch's mean distance of the paired seeds' descriptors and histograms (999 with no pair)"},
    {"SUM", "lower", "seedmatch's sum of those distances (999 with no pair)"},
    {"avgRP", "lower",
     "mean disagreement of the surface distances between paired seeds in the two pockets, in grid steps"},
    {"navgRP", "lower", "the same with straight distances, in Angstrom"},
    {"seeds_query", "", "the query's seed count"},
    {"seeds_target", "", "the target's seed count"},
    {"rmsd", "lower", "RMSD in Angstrom of the paired seeds after the superposition (nan with no pair)"},
    {"pairs_within_2A", "higher", "pairs whose seeds lie within 2 Angstrom of each other after the superposition"},
    {"score_larger", "higher", "the score divided by the larger seed count"},
    {"score_mean", "higher", "the score divided by the mean seed count"},
    {"score_geomean", "higher", "the score divided by the geometric mean of the seed counts"},
    {"score_larger_pos", "higher", "score_larger with every pair weighted by its position agreement"},
    {"score_mean_pos", "higher", "score_mean with every pair weighted by its position agreement"},
    {"score_geomean_pos", "higher", "score_geomean with every pair weighted by its position agreement"},
    {"p_value", "lower",
     "how often two unrelated pockets of these seed counts would score this high or higher (--significance)"},
};


// Writes the seeds as [[x,y,z],...], so two seeds give "[[1,2,3],[4,5,6]]" and none give "[]". The
// order is kept because the pairs of a view point into this array.
std::string pointList(const std::vector<SEED>& seeds) {
    std::string text = "[";
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        text += (i ? ",[" : "[") + formatNumber(seeds[i].x) + "," + formatNumber(seeds[i].y) + "," +
                formatNumber(seeds[i].z) + "]";
    }
    return text + "]";
}

// A pocket drawn on the page: its seeds and, where found, its structures.
struct PagePocket {
    std::string name;
    std::vector<SEED> seeds;
    PocketStructures structures;
};

std::vector<SEED> loadSeeds(const PocketCollection& collection, std::size_t index) {
    std::vector<SEED> seeds;
    std::string problem;
    if (!collection.tryLoad(index, seeds, problem)) throw FatalError(problem + "\n", 1, FatalError::Stream::Err);
    return seeds;
}

std::string pocketJson(const PagePocket& pocket) {
    const PocketStructures& s = pocket.structures;
    std::string note;
    if (!s.protein) note = pocket.name + ": no protein.pqr or protein.pdb beside its seed file.";
    std::string text = "{\"name\":" + jsonQuoted(pocket.name) + ",\"seeds\":" + pointList(pocket.seeds);
    text += ",\"protein\":" + (s.protein ? jsonQuoted(heavyAtomPdbText(*s.protein)) : std::string("null"));
    text += ",\"ligand\":" + (s.ligand ? jsonQuoted(heavyAtomPdbText(*s.ligand)) : std::string("null"));
    return text + ",\"note\":" + jsonQuoted(note) + "}";
}

// The residues lining the matched seeds, each once, as [chain, number].
std::string liningJson(const std::vector<SEED>& seeds, const std::vector<int>& matched,
                       const std::optional<std::vector<ATOMStruct>>& protein) {
    if (!protein) return "[]";
    // A residue near several matched seeds is kept once, and the set sorts the list by chain and
    // then number, whatever the order of the pairs.
    std::set<std::pair<std::string, int>> residues;
    for (int index : matched) {
        for (const ResidueId& residue :
             residuesNearSeed(seeds[static_cast<std::size_t>(index)], *protein, kLiningRadiusA)) {
            // A chain held as a NUL character is written as a blank, so that it counts as the same
            // chain as ' ' and no NUL reaches the JSON.
            const char chain = residue.chain == '\0' ? ' ' : residue.chain;
            residues.insert({std::string(1, chain), residue.number});
        }
    }
    std::string text = "[";
    for (const auto& [chain, number] : residues) {
        text += (text.size() > 1 ? ",[" : "[") + jsonQuoted(chain) + "," + std::to_string(number) + "]";
    }
    return text + "]";
}

// Finds pockets by name in a collection; each is read once.
class PocketIndex {
public:
    explicit PocketIndex(const PocketCollection& collection) : collection_(collection) {
        // Runs from the last pocket to the first, so that of several pockets with one name the
        // lowest index is written last and wins: names A, B, A give A = 0. The test i-- > 0 lets
        // the unsigned counter end after index 0.
        for (std::size_t i = collection.size(); i-- > 0;) byName_[collection.name(i)] = i;
    }
    // at throws std::out_of_range for a name the collection lacks, so the names passed in must
    // come from that same collection.
    std::size_t indexOf(const std::string& name) const { return byName_.at(name); }

private:
    const PocketCollection& collection_;
    std::map<std::string, std::size_t> byName_;
};

std::string matrixJson(const ResultsPageInput& input) {
    const PocketCollection& all = *input.targets;
    const std::size_t n = all.size();
    const PocketIndex index(all);
    // NaN marks a pair without a hit, such as one dropped by --min-score. clusteredOrder counts it
    // as 0, and the page receives null, as JSON has no NaN.
    std::vector<std::vector<double>> scores(n, std::vector<double>(n, std::nan("")));
    // Set ahead of the hits, since a pocket's hit on itself is usually left out; one that was kept
    // then overwrites the 1.
    for (std::size_t i = 0; i < n; ++i) scores[i][i] = 1.0;
    for (const SearchHit& hit : input.outcome->hits) {
        const std::size_t a = index.indexOf(hit.query);
        const std::size_t b = index.indexOf(hit.target);
        scores[a][b] = scores[b][a] = hit.score;
    }
    const std::vector<int> order = clusteredOrder(scores);
    std::string text = "{\"names\":[";
    for (std::size_t i = 0; i < n; ++i) text += (i ? "," : "") + jsonQuoted(all.name(i));
    text += "],\"order\":[";
    for (std::size_t i = 0; i < order.size(); ++i) text += (i ? "," : "") + std::to_string(order[i]);
    text += "],\"scores\":[";
    for (std::size_t i = 0; i < n; ++i) {
        text += i ? ",[" : "[";
        for (std::size_t j = 0; j < n; ++j) {
            text += (j ? "," : "") + (std::isnan(scores[i][j]) ? std::string("null") : formatNumber(scores[i][j]));
        }
        text += "]";
    }
    return text + "]}";
}

// The largest collection whose score matrix the page draws: its clustering
// takes the cube of the pocket count.
constexpr std::size_t kMatrixLimit = 2000;

std::string pageData(const ResultsPageInput& input) {
    const SearchOutcome& outcome = *input.outcome;
    std::ostringstream table;
    TableStyle json;
    json.format = TableFormat::Json;
    writeResultTable(outcome.hits, input.variantColumns, json, table);

    std::string help = "[";
    for (const ColumnHelp& column : kColumnHelp) {
        help += (help.size() > 1 ? ",[" : "[") + jsonQuoted(column.name) + "," + jsonQuoted(column.direction) + "," +
                jsonQuoted(column.meaning) + "]";
    }
    help += "]";

    const PocketCollection& queryCollection = input.queries ? *input.queries : *input.targets;
    const PocketIndex queryIndex(queryCollection);
    const PocketIndex targetIndex(*input.targets);
    // A pocket is drawn once however often it is viewed, also when it is a
    // query and a target under two names: keyed by its seed file.
    std::vector<PagePocket> pockets;
    std::map<std::string, std::size_t> drawn;
    // The key is the path with links and dots resolved, so "set/./a.seed" and "set/a.seed" are one
    // pocket. If that fails the path is used as it stands, and a pocket without a path is keyed by
    // its index, such as "packed:3".
    const auto keyOf = [](const PocketCollection& collection, std::size_t i) {
        const std::string path = collection.seedFilePath(i);
        std::error_code error;
        const std::string canonical = path.empty() ? "" : std::filesystem::weakly_canonical(path, error).string();
        return path.empty() ? "packed:" + std::to_string(i) : error ? path : canonical;
    };
    // The structures a list names for its seed files, also for a query that
    // is one of them (a query on the command line has no list line).
    std::map<std::string, std::pair<std::string, std::string>> listed;
    for (std::size_t i = 0; i < input.targets->size(); ++i) {
        if (!input.targets->listedProtein(i).empty() || !input.targets->listedLigand(i).empty()) {
            // insert keeps the first entry, so a file listed twice uses the structures of its
            // first line that names any.
            listed.insert({keyOf(*input.targets, i), {input.targets->listedProtein(i), input.targets->listedLigand(i)}});
        }
    }
    // Gives the position of a pocket in pockets, reading its seeds and structures on the first
    // call for its key. Later calls return that position, so the name shown is the one it was
    // first viewed under.
    const auto pocketOf = [&](const PocketCollection& collection, const PocketIndex& index,
                              const std::string& name) {
        const std::size_t i = index.indexOf(name);
        const std::string key = keyOf(collection, i);
        const auto [entry, added] = drawn.insert({key, pockets.size()});
        if (added) {
            const auto structures = listed.find(key);
            const bool isListed = structures != listed.end();
            pockets.push_back({name, loadSeeds(collection, i),
                               findPocketStructures(collection.seedFilePath(i),
                                                    isListed ? structures->second.first : "",
                                                    isListed ? structures->second.second : "")});
        }
        return entry->second;
    };

    std::string views = "[";
    for (std::size_t h = 0; h < outcome.hits.size(); ++h) {
        const SearchHit& hit = outcome.hits[h];
        // The hit keeps its table row but gets no view. With views = 20, rank 20 is drawn and rank
        // 21 is not.
        if (hit.rank > input.views) continue;
        // Indices are kept instead of references, since the second call may grow the vector and
        // move the first pocket.
        const std::size_t q = pocketOf(queryCollection, queryIndex, hit.query);
        const std::size_t t = pocketOf(*input.targets, targetIndex, hit.target);
        // A hit holds only the number of its pairs, so the two pockets are matched again, with the
        // settings of the search, to learn which seeds paired.
        const PocketComparison comparison =
            comparePockets(pockets[q].seeds, pockets[t].seeds, input.settings.match, input.settings.score);
        std::string pairs = "[";
        std::vector<int> matchedQuery, matchedTarget;
        for (const SeedPair& pair : comparison.seedPairs) {
            pairs += (pairs.size() > 1 ? ",[" : "[") + std::to_string(pair.first) + "," +
                     std::to_string(pair.second) + "," + formatNumber(pair.score) + "]";
            matchedQuery.push_back(pair.first);
            matchedTarget.push_back(pair.second);
        }
        pairs += "]";
        // h counts every hit, viewed or not, so that it is the index in rows. The std::string is
        // needed because two string literals cannot be added.
        views += (views.size() > 1 ? ",{" : "{") + std::string("\"row\":") + std::to_string(h) +
                 ",\"query\":" + std::to_string(q) + ",\"target\":" + std::to_string(t) + ",\"pairs\":" + pairs +
                 ",\"threshold\":" + formatNumber(input.settings.match.T) +
                 ",\"liningQuery\":" + liningJson(pockets[q].seeds, matchedQuery, pockets[q].structures.protein) +
                 ",\"liningTarget\":" + liningJson(pockets[t].seeds, matchedTarget, pockets[t].structures.protein) +
                 "}";
    }
    views += "]";

    std::string pocketList = "[";
    // Has to follow the loop over the hits, which fills pockets.
    for (std::size_t i = 0; i < pockets.size(); ++i) pocketList += (i ? "," : "") + pocketJson(pockets[i]);
    pocketList += "]";

    // Without a query collection the search ran over the pairs of one collection, which is what a
    // square matrix needs; at 2001 pockets or more the page gets null.
    const bool matrix = !input.queries && input.targets->size() <= kMatrixLimit;
    return "{\"run\":" + jsonQuoted(input.runLine) + ",\"columnHelp\":" + help + ",\"rows\":" + table.str() +
           ",\"pockets\":" + pocketList + ",\"views\":" + views +
           ",\"matrix\":" + (matrix ? matrixJson(input) : std::string("null")) + "}";
}

}  // namespace

std::string scriptSafeJson(const std::string& json) {
    std::string safe;
    safe.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '<') {
            safe += "\\u003c";
        } else if (c == '>') {
            safe += "\\u003e";
        } else if (c == '&') {
            safe += "\\u0026";
        } else if (c == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
                   (json[i + 2] == '\xA8' || json[i + 2] == '\xA9')) {
            // In UTF-8 the two separators are E2 80 A8 and E2 80 A9, told apart by the last byte;
            // other text beginning with E2 is copied byte by byte.
            safe += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            safe += c;
        }
    }
    return safe;
}

void writeResultsPage(const ResultsPageInput& input, std::ostream& out) {
    // Gathered before the first byte is written: a structure that cannot be
    // read stops the run without half a page on standard output.
    const std::string data = scriptSafeJson(pageData(input));
    // The data block comes before the scripts, so it is already in the document when they run, and
    // its type keeps the browser from executing it. The viewer script goes ahead of the page
    // script.
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<title>seedsearch results</title>\n<style>\n"
        << embeddedPageStyle() << "</style>\n</head>\n<body>\n"
        << embeddedPageBody() << "<script type=\"application/json\" id=\"seedsearch-data\">"
        << data << "</script>\n<script>\n"
        << embeddedViewerScript() << "\n</script>\n<script>\n"
        << embeddedPageScript() << "</script>\n</body>\n</html>\n";
}

}  // namespace seedtools
