#include "collection_packing.h"
#include "fatal_error.h"
#include "output_guard.h"
#include "program_version.h"
#include "pocket_collection.h"
#include "progress_bar.h"
#include "replace_file.h"
#include "result_table.h"
#include "results_page.h"
#include "score_matrix_table.h"
#include "search_options.h"
#include "search_run.h"
#include "view_options.h"
#include "view_run.h"

#include <functional>
#include <iostream>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

// Status 2 when files were skipped: the run is complete but not whole.
int reportSkipped(const std::vector<std::string>& skipped) {
    if (skipped.empty()) return 0;
    std::cerr << "seedsearch: skipped " << skipped.size() << " seed file(s) that could not be read:\n";
    for (const std::string& problem : skipped) std::cerr << "  " << problem << '\n';
    return 2;
}

// To standard output, or to the file, which is then replaced whole or not at all.
void writeTable(const std::string& path, const std::function<void(std::ostream&)>& write) {
    if (path.empty()) {
        write(std::cout);
        std::cout.flush();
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
    const PocketCollection queries = PocketCollection::fromFiles(options.queries, options.names);
    if (options.mode == SearchOptions::Mode::Search) page.queries = &queries;
    page.targets = &collection;
    page.settings = options.settings;
    page.views = options.pageViews;
    page.runLine = "seedsearch";
    for (const std::string& query : options.queries) page.runLine += " " + query;
    page.runLine += (options.mode == SearchOptions::Mode::All ? " --all " : " --db ") + options.db;
    writeResultsPage(page, out);
}

int run(const SearchOptions& options) {
    if (options.mode == SearchOptions::Mode::Help) {
        std::cout << searchHelpText();
        return 0;
    }
    // An output that is one of the inputs is refused before any seed is read.
    const OutputGuard guard("seedsearch",
                            {options.mode == SearchOptions::Mode::Pack ? options.packOutput : options.outputPath});
    for (const std::string& query : options.queries) guard.refuseAsInput(query, "the query");
    guard.refuseAsInput(options.db, "the collection");
    const PocketCollection collection = PocketCollection::open(options.db, options.names);
    collection.refuseAsInputs(guard);
    const SearchSettings& settings = options.settings;
    for (const std::string& repeated : collection.repeatedFiles()) {
        if (settings.strict) throw FatalError("seedsearch: " + repeated + ": refused with --strict\n", 1, FatalError::Stream::Err);
        std::cerr << "seedsearch: warning: " << repeated << '\n';
    }
    if (options.mode == SearchOptions::Mode::Pack) {
        return reportSkipped(packCollection(collection, options.db, options.packOutput, settings.threads,
                                            settings.keepGoing, settings.progress, std::cerr,
                                            options.compact ? InvariantPrecision::Compact16 : InvariantPrecision::Exact));
    }
    if (options.matrix) {
        const ScoreMatrix matrix = scoreMatrix(collection, settings, std::cerr);
        for (const std::string& warning : matrix.warnings) std::cerr << "seedsearch: " << warning << '\n';
        writeTable(options.outputPath, [&](std::ostream& out) { writeScoreMatrix(matrix, options.style, out); });
        return reportSkipped(matrix.skipped);
    }
    const SearchOutcome outcome =
        options.mode == SearchOptions::Mode::All
            ? searchAllPairs(collection, settings, std::cerr)
            : searchCollection(PocketCollection::fromFiles(options.queries, options.names), collection, settings,
                               std::cerr);
    for (const std::string& warning : outcome.warnings) std::cerr << "seedsearch: " << warning << '\n';

    std::vector<TableColumn> variantColumns;
    for (const ScoreVariant& variant : settings.variants) {
        variantColumns.push_back({variant.column, ColumnDirection::Higher});
    }
    // A small chance that an unrelated pocket scores as high: more similar.
    if (settings.significance) variantColumns.push_back({"p_value", ColumnDirection::Lower});
    writeTable(options.outputPath, [&](std::ostream& out) {
        if (options.page) {
            writeSearchPage(options, outcome, variantColumns, collection, out);
        } else {
            writeResultTable(outcome.hits, variantColumns, options.style, out);
        }
    });
    return reportSkipped(outcome.skipped);
}

int runViewCommand(const std::vector<std::string>& args) {
    const ViewOptions options = parseViewOptions(args);
    if (options.help) {
        std::cout << viewHelpText();
    } else {
        runView(options, std::cout, std::cerr);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (printVersionIfAsked(argc, argv, "seedsearch")) return 0;
    reportFileSizeLimitAsWriteError();
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (!args.empty() && args[0] == "view") return runViewCommand({args.begin() + 1, args.end()});
        return run(parseSearchOptions(args, standardErrorIsTerminal()));
    } catch (const FatalError& error) {
        (error.stream == FatalError::Stream::Err ? std::cerr : std::cout) << error.message;
        return error.status;
    }
}
