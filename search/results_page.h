#pragma once

#include "pocket_collection.h"
#include "search_run.h"
#include "table_columns.h"

#include <ostream>
#include <string>
#include <vector>

namespace seedtools {

// What the results page shows besides the hits themselves.
struct ResultsPageInput {
    const SearchOutcome* outcome = nullptr;
    std::vector<TableColumn> variantColumns;
    const PocketCollection* queries = nullptr;  // null for a search of every pair
    const PocketCollection* targets = nullptr;  // the collection searched
    SearchSettings settings;
    int views = 20;       // hits per query shown in 3D: those ranked this high or higher
    std::string runLine;  // what was run, shown at the top of the page
};

// One HTML page that opens from disk without network: the ranked table
// (sortable, filterable, every column explained), the superposition of each
// viewed hit drawn by the embedded 3Dmol.js (both proteins, their lining
// residues, both ligands, the seeds coloured by pair score and joined by
// pair), and for a search of every pair the score matrix ordered by a
// clustering. The proteins and ligands are those beside each seed file
// (findPocketStructures). Every outside text reaches the page inside a JSON
// block in which '<', '>', '&', U+2028 and U+2029 are escaped, and is put into
// the document as text, never as markup. Throws FatalError when a pocket or
// a structure file cannot be read.
void writeResultsPage(const ResultsPageInput& input, std::ostream& out);

// JSON text made safe inside an HTML script element: '<', '>', '&', U+2028
// and U+2029 written as \u escapes, which JSON reads back as the same text.
std::string scriptSafeJson(const std::string& json);

}  // namespace seedtools
