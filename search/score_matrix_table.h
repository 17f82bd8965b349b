#pragma once

#include "result_table.h"
#include "search_run.h"

#include <ostream>

namespace seedtools {

// The matrix as a table that spreadsheets and clustering tools read as it
// is: a header line "pocket" and the names, then one line per pocket, its
// name and its scores (TSV, or CSV with the names quoted where needed).
void writeScoreMatrix(const ScoreMatrix& matrix, const TableStyle& style, std::ostream& out);

}  // namespace seedtools
