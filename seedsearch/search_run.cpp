/*
 * Compares pockets in parallel and gathers the scored hits, either as ranked rows or as a score
 * matrix. searchCollection keeps the queries in memory and streams the targets past them, while
 * searchAllPairs and scoreMatrix share compareAllPairs, which holds the whole collection. Inside
 * the parallel loops a worker stores its results in slots that belong to its own index; they are
 * merged afterwards on one thread in index order, which keeps the result independent of the thread
 * count.
 */
#include "search_run.h"

#include "fatal_error.h"
#include "parallel_loop.h"
#include "pocket.h"
#include "progress_bar.h"
#include "score_significance.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

// With `ok` false, `problem` holds the reason and the pocket is not to be compared.
struct LoadedPocket {
    bool ok = false;
    Pocket pocket;
    std::string problem;
};

// Reads every pocket of the collection on the settings' threads; an
// unreadable seed file stops the search unless it may be skipped.
std::vector<LoadedPocket> loadAll(const PocketCollection& collection, const SearchSettings& settings) {
    // Sized before the loop so that workers fill separate elements and the vector never
    // reallocates under them.
    std::vector<LoadedPocket> loaded(collection.size());
    runParallelLoop(static_cast<int>(loaded.size()), resolveThreadCount(settings.threads), [&](int i, int) {
        LoadedPocket& entry = loaded[static_cast<std::size_t>(i)];
        entry.pocket.name = collection.name(static_cast<std::size_t>(i));
        // Left unset with `self`, where searchCollection does not run its isSamePocket test
        // either.
        if (!settings.self) entry.pocket.file = collection.identity(static_cast<std::size_t>(i));
        entry.ok = collection.tryLoad(static_cast<std::size_t>(i), entry.pocket.seeds, entry.problem);
        // With keepGoing the entry stays in place with its problem text, so positions still match
        // the collection and appendProblems can report it later.
        if (!entry.ok && !settings.keepGoing) throw FatalError(entry.problem + "\n", 1, FatalError::Stream::Err);
    });
    return loaded;
}

// A warning (or, with strict, the refusal) when the two pockets' invariant
// blocks differ in length: the distances then run over what both have.
std::string checkBlocks(const Pocket& query, const Pocket& target, bool strict) {
    // A pocket without seeds has no block to measure, so the pair passes without a warning, even
    // with strict. The empty string means there is nothing to report.
    if (query.seeds.empty() || target.seeds.empty()) return "";
    const BlockLengths a = blockLengths(query.seeds);
    const BlockLengths b = blockLengths(target.seeds);
    if (a == b) return "";
    const std::string what = query.name + " and " + target.name + " have invariant blocks of different lengths (" +
                             describeBlockLengths(a) + " against " + describeBlockLengths(b) + ")";
    if (strict) throw FatalError(what + ": refused with --strict\n", 1, FatalError::Stream::Err);
    return "warning: " + what + ": compared over the values both have";
}

// Runs the matching once and derives the rest from its result: the variant scores reuse the pair
// scores and distances instead of matching again.
SearchHit compare(const Pocket& query, const Pocket& target, const SearchSettings& settings) {
    const PocketComparison c = comparePockets(query.seeds, target.seeds, settings.match, settings.score);
    SearchHit hit;
    hit.query = query.name;
    hit.target = target.name;
    hit.score = c.score;
    hit.pairs = c.pairs;
    hit.seedsQuery = c.seedsFirst;
    hit.seedsTarget = c.seedsSecond;
    // The cast keeps the fraction: 3 pairs over 12 seeds give 0.25, where integer division would
    // give 0. A pocket without seeds gets coverage 0 instead of a division by zero.
    hit.coverageQuery = c.seedsFirst > 0 ? static_cast<double>(c.pairs) / c.seedsFirst : 0.0;
    hit.coverageTarget = c.seedsSecond > 0 ? static_cast<double>(c.pairs) / c.seedsSecond : 0.0;
    hit.AVG = c.AVG;
    hit.SUM = c.SUM;
    hit.avgRP = c.avgRP;
    hit.navgRP = c.navgRP;
    hit.rmsdA = c.superposition.rmsdA;
    hit.pairsWithin2A = c.superposition.pairsWithin2A;
    hit.transform = c.superposition.transform;
    // Scores are appended by position, without names, so the caller's list of variant columns must
    // follow the order of settings.variants, with the p-value last.
    for (const ScoreVariant& variant : settings.variants) {
        hit.variantScores.push_back(pocketScore(c.pairScores, c.superposition.pairDistancesA, c.seedsFirst,
                                                c.seedsSecond, settings.match.T, variant.parameters));
    }
    if (settings.significance) {
        // Computed from the main score, not from a variant.
        hit.variantScores.push_back(
            scorePValue(c.score, c.seedsFirst, c.seedsSecond, documentedScoreBackground()));
    }
    return hit;
}

// Best first, ties by target name (then by collection order, which the input
// is in); then the score floor, the number kept and the ranks.
void rank(std::vector<SearchHit>& hits, const SearchSettings& settings) {
    // The stable sort matters when score and target name are both equal: such hits keep their
    // collection order, so the table does not change from run to run.
    std::stable_sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) {
        if (a.score != b.score) return a.score > b.score;
        return a.target < b.target;
    });
    // A hit exactly at the floor stays. The floor comes before the cut to `top`, so rejected hits
    // use up no places.
    hits.erase(std::remove_if(hits.begin(), hits.end(),
                              [&](const SearchHit& hit) { return !(hit.score >= settings.minScore); }),
               hits.end());
    // With scores 0.9, 0.7, 0.7 and 0.2, a floor of 0.5 and top 2, the 0.9 stays along with the
    // 0.7 whose target name sorts first.
    if (settings.top > 0 && hits.size() > static_cast<std::size_t>(settings.top)) {
        hits.resize(static_cast<std::size_t>(settings.top));
    }
    // Ranks count from 1 without gaps, and equal scores still get different ranks.
    for (std::size_t i = 0; i < hits.size(); ++i) hits[i].rank = static_cast<int>(i) + 1;
}

void appendProblems(const std::vector<LoadedPocket>& loaded, std::vector<std::string>& skipped) {
    for (const LoadedPocket& entry : loaded) {
        if (!entry.ok) skipped.push_back(entry.problem);
    }
}

// Warnings are few in a sound collection; a mixed one would otherwise bury
// the output, so only the first ones are listed and the rest counted.
void appendWarnings(const std::vector<std::string>& all, std::vector<std::string>& warnings) {
    constexpr std::size_t kListed = 20;
    for (std::size_t i = 0; i < all.size() && i < kListed; ++i) warnings.push_back(all[i]);
    // With 25 warnings, 20 are listed and one line reports 5 more; with exactly 20 no such line is
    // added.
    if (all.size() > kListed) {
        warnings.push_back("warning: " + std::to_string(all.size() - kListed) +
                           " more pairs with invariant blocks of different lengths");
    }
}

}  // namespace

SearchOutcome searchCollection(const PocketCollection& queries, const PocketCollection& targets,
                               const SearchSettings& settings, std::ostream& progressOut) {
    const std::vector<LoadedPocket> loadedQueries = loadAll(queries, settings);
    // Indices of the queries that could be read. Below, `u` is a position in this list, not in the
    // query collection.
    std::vector<std::size_t> usable;
    for (std::size_t q = 0; q < loadedQueries.size(); ++q) {
        if (loadedQueries[q].ok) usable.push_back(q);
    }

    // Each target is read, compared with every query and dropped, so that the
    // collection is never held whole.
    const std::size_t count = targets.size();
    // One slot per target. It stays empty for an unreadable target and otherwise has one entry per
    // usable query.
    std::vector<std::vector<SearchHit>> hitsByTarget(count);
    // Per target: (position in `usable`, warning), to be listed by query.
    std::vector<std::vector<std::pair<std::size_t, std::string>>> warningsByTarget(count);
    std::vector<std::string> problems(count);
    ProgressBar progress(count, "pockets", settings.progress, progressOut);
    runParallelLoop(static_cast<int>(count), resolveThreadCount(settings.threads), [&](int index, int) {
        const std::size_t i = static_cast<std::size_t>(index);
        Pocket target;
        target.name = targets.name(i);
        if (!settings.self) target.file = targets.identity(i);
        if (!targets.tryLoad(i, target.seeds, problems[i])) {
            if (!settings.keepGoing) throw FatalError(problems[i] + "\n", 1, FatalError::Stream::Err);
        } else {
            // Filled with blank hits first, so that `u` addresses the right entry even when a
            // query is skipped. A skipped entry keeps its empty target name, which the merge below
            // looks for.
            hitsByTarget[i].resize(usable.size());
            for (std::size_t u = 0; u < usable.size(); ++u) {
                const Pocket& query = loadedQueries[usable[u]].pocket;
                // With `self` the test is left out, so a pocket is also compared with itself.
                if (!settings.self && isSamePocket(query, target)) continue;
                const std::string warning = checkBlocks(query, target, settings.strict);
                if (!warning.empty()) warningsByTarget[i].emplace_back(u, warning);
                hitsByTarget[i][u] = compare(query, target, settings);
            }
        }
        // Counts unreadable targets as well, since the bar's total is the number of targets.
        progress.advance();
    });
    progress.finish();

    SearchOutcome outcome;
    std::vector<std::string> warnings;
    // Regroups the results from by target to by query. Walking the targets in index order gives
    // rank() its input in collection order, which its last tie rule relies on.
    for (std::size_t u = 0; u < usable.size(); ++u) {
        std::vector<SearchHit> hits;
        for (std::size_t i = 0; i < count; ++i) {
            // An unreadable target has no hits; a query's own file, an empty one.
            if (hitsByTarget[i].empty() || hitsByTarget[i][u].target.empty()) continue;
            hits.push_back(std::move(hitsByTarget[i][u]));
        }
        // Collected query by query and in target order, so the warnings that make the short list
        // are the same for any number of threads.
        for (std::size_t i = 0; i < count; ++i) {
            for (const auto& [query, warning] : warningsByTarget[i]) {
                if (query == u) warnings.push_back(warning);
            }
        }
        // Ranked before being appended, so `top` and the score floor apply to each query
        // separately.
        rank(hits, settings);
        outcome.hits.insert(outcome.hits.end(), std::make_move_iterator(hits.begin()),
                            std::make_move_iterator(hits.end()));
    }
    appendProblems(loadedQueries, outcome.skipped);
    for (const std::string& problem : problems) {
        if (!problem.empty()) outcome.skipped.push_back(problem);
    }
    appendWarnings(warnings, outcome.warnings);
    return outcome;
}

namespace {

// Each pocket's comparisons with the pockets after it (or, `symmetric`, with
// every other; `diagonal`, with itself too), in collection order.
struct PairComparisons {
    // Owns the pockets that `pockets` points into, so it must not be resized or copied away from
    // them. Moving the struct keeps the pointers valid, because a moved vector hands over its
    // storage.
    std::vector<LoadedPocket> loaded;
    std::vector<const Pocket*> pockets;  // the readable ones
    // Indexed like `pockets`, not like the collection: unreadable files have no place here.
    std::vector<std::vector<SearchHit>> hitsByQuery;
    std::vector<std::string> warnings;
};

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
    // For 4 pockets this gives 6 pairs, or 12 when symmetric; the diagonal adds 4, for 10 or 16.
    // It must agree with the number of advance() calls in the loop.
    const std::size_t pairs = (m > 1 ? (settings.symmetric ? m * (m - 1) : m * (m - 1) / 2) : 0) + (diagonal ? m : 0);
    ProgressBar progress(pairs, "pairs", settings.progress, progressOut);
    runParallelLoop(static_cast<int>(m), resolveThreadCount(settings.threads), [&](int index, int) {
        const std::size_t a = static_cast<std::size_t>(index);
        // Starts at `a`, not after it, so that the diagonal can be included; the next line drops
        // it when it is not wanted.
        for (std::size_t b = settings.symmetric ? 0 : a; b < m; ++b) {
            if (b == a && !diagonal) continue;
            const std::string warning = checkBlocks(*pockets[a], *pockets[b], settings.strict);
            // A symmetric run meets each unordered pair twice, so only the visit with the later
            // pocket as target records the warning.
            if (!warning.empty() && (b > a || !settings.symmetric)) warningsByQuery[a].push_back(warning);
            // Appended in order of `b` with no gaps when the diagonal is on; scoreMatrix recovers
            // the column from the position alone.
            result.hitsByQuery[a].push_back(compare(*pockets[a], *pockets[b], settings));
            progress.advance();
        }
    });
    progress.finish();
    // Joined after the loop in query order, so the threads' timing does not affect the list.
    for (const std::vector<std::string>& warnings : warningsByQuery) {
        result.warnings.insert(result.warnings.end(), warnings.begin(), warnings.end());
    }
    return result;
}

}  // namespace

// Without `symmetric`, an earlier pocket has more rows than a later one: of 4 pockets the first
// has 3, the last none. The `top` limit therefore works on lists of unequal length.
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

// Leaves the hits unranked, because sorting or trimming would break the link between position and
// column. The settings' `top` and `minScore` have no effect here.
ScoreMatrix scoreMatrix(const PocketCollection& collection, const SearchSettings& settings,
                        std::ostream& progressOut) {
    const PairComparisons pairs = compareAllPairs(collection, settings, true, progressOut);
    const std::size_t m = pairs.pockets.size();
    ScoreMatrix matrix;
    // Rows and columns cover the readable pockets only, in the order of `names`; skipped files get
    // no row.
    matrix.scores.assign(m, std::vector<double>(m, 0.0));
    for (std::size_t a = 0; a < m; ++a) {
        matrix.names.push_back(pairs.pockets[a]->name);
        const std::vector<SearchHit>& hits = pairs.hitsByQuery[a];
        for (std::size_t k = 0; k < hits.size(); ++k) {
            // Without `symmetric`, row `a` starts at its own diagonal: for a = 1 among 4 pockets
            // the hits belong to columns 1, 2 and 3, so k = 2 means column 3.
            const std::size_t b = settings.symmetric ? k : a + k;
            matrix.scores[a][b] = hits[k].score;
            // Only the upper half was computed, so the score is mirrored. A symmetric run has
            // compared both directions and keeps each result.
            if (!settings.symmetric) matrix.scores[b][a] = hits[k].score;
        }
    }
    appendProblems(pairs.loaded, matrix.skipped);
    appendWarnings(pairs.warnings, matrix.warnings);
    return matrix;
}
