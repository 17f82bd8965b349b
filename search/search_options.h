#pragma once

#include "result_table.h"
#include "search_run.h"

#include <string>
#include <vector>

namespace seedtools {

// What a seedsearch command line asks for.
struct SearchOptions {
    enum class Mode { Search, All, Pack, Help };
    Mode mode = Mode::Search;
    std::vector<std::string> queries;  // Search: the query seed files
    std::string db;                    // Search, All, Pack: the collection
    std::string packOutput;            // Pack: the file written
    SearchSettings settings;
    bool compact = false;              // Pack: invariants in 16 bits
    bool scoreVariants = false;        // add the standard variant columns
    TableStyle style;
    bool page = false;   // --format html: the results page instead of a table
    int pageViews = 20;  // the page's 3D views: hits ranked this high or higher
    PocketNames names = PocketNames::Chosen;
    bool matrix = false;               // All: a square score matrix instead of rows
    std::string outputPath;            // empty: standard output
};

// Parses the arguments after the program name. Throws FatalError (status 1,
// on standard error) naming the faulty argument.
SearchOptions parseSearchOptions(const std::vector<std::string>& args, bool stderrIsTerminal);

// The text of --help.
std::string searchHelpText();

}  // namespace seedtools
