/*
 * Runs a parsed seedsearch command from the options to an exit status. One collection is opened
 * and then one of three routes is taken: packing, a score matrix, or a search whose hits become a
 * table or a page. An output path that is also an input is refused first, warnings go to err ahead
 * of the table, and the result is written only after the computation has finished. Skipped files
 * are reported last and turn the status into 2.
 */
#include "search_command.h"

#include "collection_packing.h"
#include "fatal_error.h"
#include "output_guard.h"
#include "parallel_loop.h"
#include "pocket_collection.h"
#include "replace_file.h"
#include "result_table.h"
#include "results_page.h"
#include "score_matrix_table.h"
#include "search_run.h"
#include "task_pool.h"

#include <functional>
#include <string>
#include <vector>

namespace seedtools {

namespace {

// Status 2 when files were skipped: the run is complete but not whole.
int reportSkipped(const std::vector<std::string>& skipped, std::ostream& err) {
    if (skipped.empty()) return 0;
    err << "seedsearch: skipped " << skipped.size() << " seed file(s) that could not be read:\n";
    for (const std::string& problem : skipped) err << "  " << problem << '\n';
    return 2;
}

// To `out`, or to the file, which is then replaced whole or not at all.
void writeTable(const std::string& path, std::ostream& out, const std::function<void(std::ostream&)>& write) {
    if (path.empty()) {
        write(out);
        out.flush();
    } else {
        replaceFile(path, "the result table", write);
    }
}

void writeSearchPage(const SearchOptions& options, const SearchOutcome& outcome,
                     const std::vector<TableColumn>& variantColumns, const PocketCollection& collection,
                     std::ostream& out) {
    ResultsPageInput page;
    page.outcome = &outcome;
    page.variantColumns = variantColumns;
    // Declared outside the condition because page.queries points at it and must stay valid until
    // writeResultsPage returns. The pointer stays null for --all, which tells the page that the
    // pairs come from one collection.
    const PocketCollection queries = PocketCollection::fromFiles(options.queries, options.names);
    if (options.mode == SearchOptions::Mode::Search) page.queries = &queries;
    page.targets = &collection;
    page.settings = options.settings;
    page.views = options.pageViews;
    page.runLine = "seedsearch";
    for (const std::string& query : options.queries) page.runLine += " " + query;
    // Names the queries and the collection only, for example "seedsearch a.seed --db pockets";
    // other options are not repeated.
    page.runLine += (options.mode == SearchOptions::Mode::All ? " --all " : " --db ") + options.db;
    writeResultsPage(page, out);
}

}  // namespace

int runSearchCommand(const SearchOptions& options, std::ostream& out, std::ostream& err) {
    if (options.mode == SearchOptions::Mode::Help) {
        out << searchHelpText();
        return 0;
    }
    // An output that is one of the inputs is refused before any seed is read.
    const OutputGuard guard("seedsearch",
                            {options.mode == SearchOptions::Mode::Pack ? options.packOutput : options.outputPath});
    // The paths as typed are checked first; the files inside a folder or list are known only once
    // the collection is open, so refuseAsInputs checks those afterwards.
    for (const std::string& query : options.queries) guard.refuseAsInput(query, "the query");
    guard.refuseAsInput(options.db, "the collection");
    const PocketCollection collection = PocketCollection::open(options.db, options.names);
    collection.refuseAsInputs(guard);
    const SearchSettings& settings = options.settings;
    // The threads of every parallel loop of the run, made once.
    TaskPool pool(resolveThreadCount(settings.threads));
    for (const std::string& repeated : collection.repeatedFiles()) {
        // With --strict the first repeated file ends the run before any comparison; otherwise each
        // one gets a warning and the run goes on.
        if (settings.strict) throw FatalError("seedsearch: " + repeated + ": refused with --strict\n", 1, FatalError::Stream::Err);
        err << "seedsearch: warning: " << repeated << '\n';
    }
    if (options.mode == SearchOptions::Mode::Pack) {
        return reportSkipped(packCollection(collection, options.db, options.packOutput, settings.threads,
                                            settings.keepGoing, settings.progress, err,
                                            options.compact ? InvariantPrecision::Compact16 : InvariantPrecision::Exact),
                             err);
    }
    if (options.matrix) {
        // The matrix route returns on its own: it has no hits, so neither the variant columns nor
        // the page below apply to it.
        const ScoreMatrix matrix = scoreMatrix(collection, settings, err);
        for (const std::string& warning : matrix.warnings) err << "seedsearch: " << warning << '\n';
        writeTable(options.outputPath, out, [&](std::ostream& table) { writeScoreMatrix(matrix, options.style, table); });
        return reportSkipped(matrix.skipped, err);
    }
    const SearchOutcome outcome =
        options.mode == SearchOptions::Mode::All
            ? searchAllPairs(collection, settings, err)
            : searchCollection(PocketCollection::fromFiles(options.queries, options.names), collection, settings, err);
    for (const std::string& warning : outcome.warnings) err << "seedsearch: " << warning << '\n';

    std::vector<TableColumn> variantColumns;
    // The column order must match SearchHit::variantScores, which holds one value per variant and
    // then the p-value.
    for (const ScoreVariant& variant : settings.variants) {
        variantColumns.push_back({variant.column, ColumnDirection::Higher});
    }
    // A small chance that an unrelated pocket scores as high: more similar.
    if (settings.significance) variantColumns.push_back({"p_value", ColumnDirection::Lower});
    // The search is over by now, so a failure in it has left an existing output file untouched.
    writeTable(options.outputPath, out, [&](std::ostream& table) {
        if (options.page) {
            writeSearchPage(options, outcome, variantColumns, collection, table);
        } else {
            writeResultTable(outcome.hits, variantColumns, options.style, table);
        }
    });
    return reportSkipped(outcome.skipped, err);
}

}  // namespace seedtools
