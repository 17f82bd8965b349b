/*
 * Runs pocket comparisons and gathers ranked hits, skipped-file problems and warnings. A search
 * loads the queries whole, then reads one target at a time per thread, checks and compares it with
 * its queries and drops it; each worker collects into its own state, which is merged and sorted at
 * the end so that the result does not depend on how the threads shared the work. The all-pairs
 * list and the score matrix instead load the whole collection and share one pairwise pass. On both
 * paths a pair goes through checkPair before compare, so a refused pair throws before it is
 * scored.
 */
#include "search_run.h"

#include "fatal_error.h"
#include "first_pass.h"
#include "packed_collection.h"
#include "parallel_loop.h"
#include "per_worker.h"
#include "pocket.h"
#include "progress_bar.h"
#include "score_significance.h"
#include "seed_distance.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace seedtools {

namespace {

// One slot per collection index. A failed load keeps its slot with ok false and the reason in
// problem, so positions still match the collection.
struct LoadedPocket {
    bool ok = false;
    Pocket pocket;
    std::string problem;
};

// Reads every pocket of the collection on the settings' threads; an
// unreadable seed file stops the search unless it may be skipped.
std::vector<LoadedPocket> loadAll(const PocketCollection& collection, const SearchSettings& settings) {
    // Sized before the loop so that each iteration writes just its own slot and the threads need
    // no lock.
    std::vector<LoadedPocket> loaded(collection.size());
    runParallelLoop(static_cast<int>(loaded.size()), resolveThreadCount(settings.threads), [&](int i, int) {
        LoadedPocket& entry = loaded[static_cast<std::size_t>(i)];
        entry.pocket.name = collection.name(static_cast<std::size_t>(i));
        // The identity serves the isSamePocket test in searchCollection, which is likewise made
        // only when self is off.
        if (!settings.self) entry.pocket.file = collection.identity(static_cast<std::size_t>(i));
        entry.pocket.path = collection.seedFilePath(static_cast<std::size_t>(i));
        entry.ok = collection.tryLoad(static_cast<std::size_t>(i), entry.pocket.seeds, entry.pocket.description,
                                      entry.problem);
        if (!entry.ok && !settings.keepGoing) throw FatalError(entry.problem + "\n", 1, FatalError::Stream::Err);
    });
    return loaded;
}

// A warning (or, with strict, the refusal) when the two pockets' compared
// invariant blocks differ in length: the distances then run over what both
// have.
std::string checkBlocks(const Pocket& query, const Pocket& target, bool strict) {
    // A pocket without seeds has no blocks to compare, so it gives neither a warning nor a
    // refusal, even with strict.
    if (query.seeds.empty() || target.seeds.empty()) return "";
    const BlockLengths a = blockLengths(query.seeds);
    const BlockLengths b = blockLengths(target.seeds);
    bool same = true;
    // Just the blocks listed in kDistanceBlocks count; a difference in another block passes
    // without a word.
    for (std::size_t k : kDistanceBlocks) same = same && a[k] == b[k];
    if (same) return "";
    const std::string what = query.name + " and " + target.name + " have invariant blocks of different lengths (" +
                             describeBlockLengths(a) + " against " + describeBlockLengths(b) + ")";
    if (strict) throw FatalError(what + ": refused with --strict\n", 1, FatalError::Stream::Err);
    return "warning: " + what + ": compared over the values both have";
}

// The pocket as a message names it: its name and, where it has one, its file.
std::string named(const Pocket& pocket) {
    // The path is left out when it is empty or equal to the name, so that a message does not say
    // the same thing twice.
    return pocket.path.empty() || pocket.path == pocket.name ? pocket.name : pocket.name + " (" + pocket.path + ")";
}

// Quotes the recorded description for a message; an empty one is put in words, since a bare pair
// of quotes would be easy to miss.
std::string describedWith(const Pocket& pocket) {
    return pocket.description.empty() ? "no recorded option" : "\"" + pocket.description + "\"";
}

// Seeds chosen or described another way do not pair as the same seeds do:
// two such pockets are refused unless mixedOk, which compares them with a
// warning. The refusal names both files and both records.
std::string checkDescriptions(const Pocket& query, const Pocket& target, bool mixedOk) {
    // The records are compared as plain text, so two empty ones agree, while an empty one against
    // a filled one counts as different.
    if (query.description == target.description) return "";
    const std::string what = named(query) + " and " + named(target) + " were described with different options (" +
                             describedWith(query) + " against " + describedWith(target) + ")";
    if (!mixedOk) {
        throw FatalError(what + ": refused; --mixed-ok compares them with a warning\n", 1, FatalError::Stream::Err);
    }
    return "warning: " + what;
}

// Every warning a comparison of the two pockets gives, one a line.
std::string checkPair(const Pocket& query, const Pocket& target, const SearchSettings& settings) {
    // The block check runs first, so when a pair would be refused on both grounds, the message is
    // the one about block lengths.
    const std::string blocks = checkBlocks(query, target, settings.strict);
    const std::string options = checkDescriptions(query, target, settings.mixedOk);
    // The newline goes in only when both warnings exist. The two then travel as one string, which
    // the callers count and list as a single warning.
    return blocks.empty() || options.empty() ? blocks + options : blocks + "\n" + options;
}

// Matches the two pockets once and copies the result into a hit. The rank is not set here, as it
// depends on the other hits; KeptHits::ranked or rank fills it in later.
SearchHit compare(const Pocket& query, const Pocket& target, const SearchSettings& settings) {
    const PocketComparison c = comparePockets(query.seeds, target.seeds, settings.match, settings.score);
    SearchHit hit;
    hit.query = query.name;
    hit.target = target.name;
    hit.score = c.score;
    hit.pairs = c.pairs;
    hit.seedsQuery = c.seedsFirst;
    hit.seedsTarget = c.seedsSecond;
    // Share of each pocket's seeds that found a partner: 12 pairs between 30 query seeds and 40
    // target seeds give 0.4 and 0.3. A pocket without seeds gets 0 instead of a division by zero.
    hit.coverageQuery = c.seedsFirst > 0 ? static_cast<double>(c.pairs) / c.seedsFirst : 0.0;
    hit.coverageTarget = c.seedsSecond > 0 ? static_cast<double>(c.pairs) / c.seedsSecond : 0.0;
    hit.AVG = c.AVG;
    hit.SUM = c.SUM;
    hit.surfaceDistanceGap = c.surfaceDistanceGap;
    hit.straightDistanceGap = c.straightDistanceGap;
    hit.rmsdA = c.superposition.rmsdA;
    hit.pairsWithin2A = c.superposition.pairsWithin2A;
    hit.transform = c.superposition.transform;
    // Variants rescore the pairs already found, with their own parameters but without a new
    // matching. They are appended in the order of settings.variants, so position k belongs to
    // variant k.
    for (const ScoreVariant& variant : settings.variants) {
        hit.variantScores.push_back(pocketScore(c.pairScores, c.superposition.pairDistancesA, c.seedsFirst,
                                                c.seedsSecond, settings.match.T, variant.parameters));
    }
    // The p-value goes last, after the variants, and is worked out from the main score, not from a
    // variant's. Whoever reads variantScores by position relies on this order.
    if (settings.significance) {
        hit.variantScores.push_back(
            scorePValue(c.score, c.seedsFirst, c.seedsSecond, documentedScoreBackground()));
    }
    return hit;
}

// Best first, ties by target name, then by collection order.
struct HitOrder {
    bool operator()(const std::pair<SearchHit, std::size_t>& a, const std::pair<SearchHit, std::size_t>& b) const {
        if (a.first.score != b.first.score) return a.first.score > b.first.score;
        if (a.first.target != b.first.target) return a.first.target < b.first.target;
        // The collection index settles the last ties, so two different pockets never compare equal
        // and the cut in trim does not depend on the order in which threads added them.
        return a.second < b.second;
    }
};

// The hits of one query that can still be among its kept ones: with a limit
// on the number kept, the list is trimmed to it as it grows, so that memory
// holds the hits kept and not one per pocket of the collection.
class KeptHits {
public:
    void add(SearchHit hit, std::size_t target, const SearchSettings& settings) {
        // Written as a negation so that a NaN score is dropped too; in the list it would break the
        // ordering that the sorts require.
        if (!(hit.score >= settings.minScore)) return;
        hits_.emplace_back(std::move(hit), target);
        // Trimming waits until the list has well outgrown the limit, so its cost is spread over
        // many adds: with top 10 it runs at 84 hits, cuts to 10, and runs again after 74 more. A
        // top of 0 means no limit.
        if (settings.top > 0 && hits_.size() >= 2 * static_cast<std::size_t>(settings.top) + 64) trim(settings);
    }
    // Takes over the other list's hits and leaves it empty. Both lists may still be above the
    // limit, so the joined one is cut again at once.
    void merge(KeptHits& other, const SearchSettings& settings) {
        for (auto& entry : other.hits_) hits_.push_back(std::move(entry));
        other.hits_.clear();
        if (settings.top > 0) trim(settings);
    }
    // The kept hits, ranked.
    std::vector<SearchHit> ranked(const SearchSettings& settings) {
        // Needed even without a limit, because trim is also what sorts. The hits are moved out
        // afterwards, so this is the last call to make on the object.
        trim(settings);
        std::vector<SearchHit> hits;
        for (auto& entry : hits_) hits.push_back(std::move(entry.first));
        for (std::size_t i = 0; i < hits.size(); ++i) hits[i].rank = static_cast<int>(i) + 1;
        return hits;
    }

private:
    void trim(const SearchSettings& settings) {
        const std::size_t keep = settings.top > 0 ? static_cast<std::size_t>(settings.top) : hits_.size();
        if (hits_.size() > keep) {
            // Partitions the best `keep` hits to the front without ordering the rest, so the full
            // sort below handles just those that stay.
            std::nth_element(hits_.begin(), hits_.begin() + static_cast<std::ptrdiff_t>(keep), hits_.end(), HitOrder());
            hits_.resize(keep);
        }
        std::sort(hits_.begin(), hits_.end(), HitOrder());
    }
    std::vector<std::pair<SearchHit, std::size_t>> hits_;
};

// Best first, ties by target name (then by collection order, which the input
// is in); then the score floor, the number kept and the ranks.
void rank(std::vector<SearchHit>& hits, const SearchSettings& settings) {
    std::stable_sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) {
        if (a.score != b.score) return a.score > b.score;
        return a.target < b.target;
    });
    // The floor applies before the limit and the numbering, so ranks run from 1 without gaps:
    // scores 0.9, 0.7 and 0.4 with a floor of 0.5 leave ranks 1 and 2.
    hits.erase(std::remove_if(hits.begin(), hits.end(),
                              [&](const SearchHit& hit) { return !(hit.score >= settings.minScore); }),
               hits.end());
    if (settings.top > 0 && hits.size() > static_cast<std::size_t>(settings.top)) {
        hits.resize(static_cast<std::size_t>(settings.top));
    }
    for (std::size_t i = 0; i < hits.size(); ++i) hits[i].rank = static_cast<int>(i) + 1;
}

void appendProblems(const std::vector<LoadedPocket>& loaded, std::vector<std::string>& skipped) {
    for (const LoadedPocket& entry : loaded) {
        if (!entry.ok) skipped.push_back(entry.problem);
    }
}

// Warnings are few in a sound collection; a mixed one would otherwise bury
// the output, so only the first ones are listed and the rest counted.
constexpr std::size_t kListed = 20;

// With 25 warnings, 20 are copied and a closing line counts the other 5; with exactly 20 there is
// no closing line.
void appendWarnings(const std::vector<std::string>& all, std::vector<std::string>& warnings) {
    for (std::size_t i = 0; i < all.size() && i < kListed; ++i) warnings.push_back(all[i]);
    if (all.size() > kListed) {
        warnings.push_back("warning: " + std::to_string(all.size() - kListed) +
                           " more pairs with invariant blocks of different lengths");
    }
}

}  // namespace

// Hits come out grouped by query in collection order, ranked from 1 within each query. Three kinds
// of index are in play: q into loadedQueries, u into `usable`, and i into the targets; kept hits
// and warnings are filed under u.
SearchOutcome searchCollection(const PocketCollection& queries, const PocketCollection& targets,
                               const SearchSettings& settings, std::ostream& progressOut) {
    const std::vector<LoadedPocket> loadedQueries = loadAll(queries, settings);
    std::vector<std::size_t> usable;
    for (std::size_t q = 0; q < loadedQueries.size(); ++q) {
        if (loadedQueries[q].ok) usable.push_back(q);
    }
    const int threads = resolveThreadCount(settings.threads);

    // The pockets to match and, for each, which queries (positions in
    // `usable`) it is matched with: every pocket with every query, or each
    // query's candidates from the signatures.
    const PackedCollection* pack = targets.packed();
    // The first pass needs a packed collection with signatures and a candidate limit below the
    // collection's size; otherwise, or with exact set, each target meets each usable query.
    const bool narrowed = !settings.exact && pack != nullptr && pack->hasSignatures() && settings.candidates > 0 &&
                          static_cast<std::size_t>(settings.candidates) < targets.size();
    std::vector<std::size_t> visited;
    std::vector<std::vector<std::size_t>> queriesOf;
    if (narrowed) {
        const auto spreads = collectionSpreads(*pack);
        std::vector<std::pair<std::size_t, std::size_t>> chosen;  // (pocket, query)
        for (std::size_t u = 0; u < usable.size(); ++u) {
            const PocketSignature signature = pocketSignature(loadedQueries[usable[u]].pocket.seeds);
            for (std::size_t i : firstPassCandidates(*pack, signature, spreads, static_cast<std::size_t>(settings.candidates),
                                           threads)) {
                chosen.emplace_back(i, u);
            }
        }
        // Sorting by pocket brings together the queries that chose the same one, so it is read
        // once for all of them. If query 0 picks pockets 7 and 2 and query 1 picks 7, the pairs
        // become (2,0), (7,0), (7,1), visited is {2, 7} and queriesOf is {{0}, {0, 1}}.
        std::sort(chosen.begin(), chosen.end());
        for (const auto& [i, u] : chosen) {
            if (visited.empty() || visited.back() != i) {
                visited.push_back(i);
                queriesOf.emplace_back();
            }
            queriesOf.back().push_back(u);
        }
    }
    const std::size_t count = narrowed ? visited.size() : targets.size();

    // Each target is read, compared with its queries and dropped, so that the
    // collection is never held whole; each thread keeps its own best hits.
    struct WorkerState {
        // One list per usable query, indexed by u.
        std::vector<KeptHits> kept;
        std::vector<std::pair<std::size_t, std::string>> problems;  // (pocket, why)
        // ((query, pocket), warning), the first ones in that order, and how many in all.
        std::vector<std::pair<std::pair<std::size_t, std::size_t>, std::string>> warnings;
        // Counted apart from the list, since the list is cut while the total must stay exact.
        std::size_t warningCount = 0;
    };
    // At least one state must exist even when there is nothing to match, because the merge below
    // gathers into state[0].
    PerWorker<WorkerState> state(std::max(1, loopWorkers(static_cast<int>(count), threads)));
    for (std::size_t w = 0; w < state.size(); ++w) state[static_cast<int>(w)].kept.resize(usable.size());
    ProgressBar progress(count, "pockets", settings.progress, progressOut);
    runParallelLoop(static_cast<int>(count), threads, [&](int index, int worker) {
        WorkerState& mine = state[worker];
        // In a narrowed search the loop index is a position in visited and must be turned into the
        // collection's index before the pocket is read.
        const std::size_t i = narrowed ? visited[static_cast<std::size_t>(index)] : static_cast<std::size_t>(index);
        Pocket target;
        target.name = targets.name(i);
        if (!settings.self) target.file = targets.identity(i);
        std::string problem;
        target.path = targets.seedFilePath(i);
        if (!targets.tryLoad(i, target.seeds, target.description, problem)) {
            if (!settings.keepGoing) throw FatalError(problem + "\n", 1, FatalError::Stream::Err);
            mine.problems.emplace_back(i, problem);
        } else {
            const std::size_t queryCount = narrowed ? queriesOf[static_cast<std::size_t>(index)].size() : usable.size();
            for (std::size_t n = 0; n < queryCount; ++n) {
                const std::size_t u = narrowed ? queriesOf[static_cast<std::size_t>(index)][n] : n;
                const Pocket& query = loadedQueries[usable[u]].pocket;
                // Skipped before checkPair, so a pocket that is also a query yields neither a hit
                // nor a warning against itself.
                if (!settings.self && isSamePocket(query, target)) continue;
                std::string warning = checkPair(query, target, settings);
                if (!warning.empty()) {
                    ++mine.warningCount;
                    mine.warnings.push_back({{u, i}, std::move(warning)});
                    // Past 80 entries the list is cut to its 20 smallest. A dropped warning has 20
                    // earlier ones in this same list, so it could not be among the first 20
                    // overall.
                    if (mine.warnings.size() > 4 * kListed) {
                        std::sort(mine.warnings.begin(), mine.warnings.end());
                        mine.warnings.resize(kListed);
                    }
                }
                mine.kept[u].add(compare(query, target, settings), i, settings);
            }
        }
        progress.advance();
    });
    progress.finish();

    SearchOutcome outcome;
    std::vector<std::pair<std::size_t, std::string>> problems;
    std::vector<std::pair<std::pair<std::size_t, std::size_t>, std::string>> warnings;
    std::size_t warningCount = 0;
    // Starts at 1 because state[0] is the destination. Merging query by query keeps each query's
    // limit separate.
    for (std::size_t w = 1; w < state.size(); ++w) {
        for (std::size_t u = 0; u < usable.size(); ++u) state[0].kept[u].merge(state[static_cast<int>(w)].kept[u], settings);
    }
    for (std::size_t w = 0; w < state.size(); ++w) {
        WorkerState& worker = state[static_cast<int>(w)];
        problems.insert(problems.end(), worker.problems.begin(), worker.problems.end());
        warnings.insert(warnings.end(), worker.warnings.begin(), worker.warnings.end());
        warningCount += worker.warningCount;
    }
    for (std::size_t u = 0; u < usable.size(); ++u) {
        std::vector<SearchHit> hits = state[0].kept[u].ranked(settings);
        outcome.hits.insert(outcome.hits.end(), std::make_move_iterator(hits.begin()),
                            std::make_move_iterator(hits.end()));
    }
    // Unreadable queries are reported first, then unreadable targets, which are sorted by
    // collection index because the workers met them in no fixed order.
    appendProblems(loadedQueries, outcome.skipped);
    std::sort(problems.begin(), problems.end());
    for (auto& entry : problems) outcome.skipped.push_back(std::move(entry.second));
    // Sorted by query, then pocket, so the listed warnings are the same whatever the number of
    // threads.
    std::sort(warnings.begin(), warnings.end());
    for (std::size_t k = 0; k < warnings.size() && k < kListed; ++k) outcome.warnings.push_back(warnings[k].second);
    if (warningCount > kListed) {
        outcome.warnings.push_back("warning: " + std::to_string(warningCount - kListed) +
                                   " more pairs with invariant blocks of different lengths");
    }
    return outcome;
}

namespace {

// Each pocket's comparisons with the pockets after it (or, `symmetric`, with
// every other; `diagonal`, with itself too), in collection order.
struct PairComparisons {
    // Owns the pockets that `pockets` points into, so it must not grow or shrink once those
    // pointers are taken. Moving the struct keeps them valid; a copy's pointers would still refer
    // to the original.
    std::vector<LoadedPocket> loaded;
    std::vector<const Pocket*> pockets;  // the readable ones
    // Indexed by position in `pockets`, not in the collection: the two drift apart after the first
    // unreadable file.
    std::vector<std::vector<SearchHit>> hitsByQuery;
    std::vector<std::string> warnings;
};

// Row a holds the hits of pocket a in ascending b, unsorted and unfiltered. Callers depend on
// that: rank for its ties, scoreMatrix for finding the column of a hit.
PairComparisons compareAllPairs(const PocketCollection& collection, const SearchSettings& settings, bool diagonal,
                                std::ostream& progressOut) {
    PairComparisons result;
    result.loaded = loadAll(collection, settings);
    for (const LoadedPocket& entry : result.loaded) {
        if (entry.ok) result.pockets.push_back(&entry.pocket);
    }
    const std::vector<const Pocket*>& pockets = result.pockets;
    const std::size_t m = pockets.size();
    result.hitsByQuery.resize(m);
    std::vector<std::vector<std::string>> warningsByQuery(m);
    // For 4 pockets this is 6 pairs, or 12 when symmetric, plus 4 with the diagonal. It must agree
    // with the number of advance calls in the loop below.
    const std::size_t pairs = (m > 1 ? (settings.symmetric ? m * (m - 1) : m * (m - 1) / 2) : 0) + (diagonal ? m : 0);
    ProgressBar progress(pairs, "pairs", settings.progress, progressOut);
    // Each iteration writes only to row a of the hits and warnings, so the threads share no list.
    runParallelLoop(static_cast<int>(m), resolveThreadCount(settings.threads), [&](int index, int) {
        const std::size_t a = static_cast<std::size_t>(index);
        for (std::size_t b = settings.symmetric ? 0 : a; b < m; ++b) {
            if (b == a && !diagonal) continue;
            const std::string warning = checkPair(*pockets[a], *pockets[b], settings);
            // A symmetric run checks each pair in both orders, so the warning is recorded just for
            // b > a and does not appear twice.
            if (!warning.empty() && (b > a || !settings.symmetric)) warningsByQuery[a].push_back(warning);
            result.hitsByQuery[a].push_back(compare(*pockets[a], *pockets[b], settings));
            progress.advance();
        }
    });
    progress.finish();
    // Joined row by row after the loop, which puts the warnings in pair order whichever thread
    // finished first.
    for (const std::vector<std::string>& warnings : warningsByQuery) {
        result.warnings.insert(result.warnings.end(), warnings.begin(), warnings.end());
    }
    return result;
}

}  // namespace

// Ranks each pocket's row on its own, so the score floor and the limit apply per query. Without
// symmetric a pair is listed once, under the earlier pocket: 3 pockets give rows of 2, 1 and 0
// hits before filtering.
SearchOutcome searchAllPairs(const PocketCollection& collection, const SearchSettings& settings,
                             std::ostream& progressOut) {
    PairComparisons pairs = compareAllPairs(collection, settings, false, progressOut);
    SearchOutcome outcome;
    for (std::vector<SearchHit>& hits : pairs.hitsByQuery) {
        rank(hits, settings);
        outcome.hits.insert(outcome.hits.end(), std::make_move_iterator(hits.begin()),
                            std::make_move_iterator(hits.end()));
    }
    appendProblems(pairs.loaded, outcome.skipped);
    appendWarnings(pairs.warnings, outcome.warnings);
    return outcome;
}

// Reads the rows as compareAllPairs left them, without rank: dropping or reordering hits would put
// scores in the wrong columns, so minScore and top have no effect here. Unreadable pockets get no
// row or column and are reported in skipped.
ScoreMatrix scoreMatrix(const PocketCollection& collection, const SearchSettings& settings,
                        std::ostream& progressOut) {
    const PairComparisons pairs = compareAllPairs(collection, settings, true, progressOut);
    const std::size_t m = pairs.pockets.size();
    ScoreMatrix matrix;
    matrix.scores.assign(m, std::vector<double>(m, 0.0));
    for (std::size_t a = 0; a < m; ++a) {
        matrix.names.push_back(pairs.pockets[a]->name);
        const std::vector<SearchHit>& hits = pairs.hitsByQuery[a];
        for (std::size_t k = 0; k < hits.size(); ++k) {
            // A symmetric row starts at column 0, another at the diagonal, which is why the
            // diagonal had to be compared. Without symmetric, row 2 with k = 1 is column 3, and
            // the score is mirrored to row 3, column 2.
            const std::size_t b = settings.symmetric ? k : a + k;
            matrix.scores[a][b] = hits[k].score;
            if (!settings.symmetric) matrix.scores[b][a] = hits[k].score;
        }
    }
    appendProblems(pairs.loaded, matrix.skipped);
    appendWarnings(pairs.warnings, matrix.warnings);
    return matrix;
}

}  // namespace seedtools
