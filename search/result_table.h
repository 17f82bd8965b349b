#pragma once

#include "number_text.h"
#include "search_hit.h"
#include "table_columns.h"

#include <ostream>
#include <string>
#include <vector>

namespace seedtools {

enum class TableFormat { Tsv, Csv, Json };

bool parseTableFormat(const std::string& name, TableFormat& format);

// `value` to `digits` significant digits (0: formatNumber's shortest
// round-trip text), locale-independent. A value of at least 10^digits is
// written whole rather than with an exponent: 12346, not 1.235e+04.
std::string formatRounded(double value, int digits);

// How a table is written: its format and the significant digits of its
// numbers (0: every digit). JSON always carries every digit.
struct TableStyle {
    TableFormat format = TableFormat::Tsv;
    int digits = 4;
};

// `text` as a CSV field: as it is, or in double quotes (quotes doubled) where
// it holds a comma, a quote or a line end.
std::string csvQuoted(const std::string& text);

// `text` as a JSON string: in double quotes, with quotes, backslashes and
// control characters escaped, and each byte that is not part of UTF-8 text
// replaced by U+FFFD, so that the output is UTF-8 as JSON must be.
std::string jsonQuoted(const std::string& text);

// Writes the hits as a table: one row per hit with the columns of
// resultColumns(), then `variantColumns`. TSV and CSV start with the
// direction line of the columns, then the header line; JSON is
// an array of objects with the same fields, a number that is not finite
// written as null, and one more field: "transform", the superposition that
// moves the target's seeds onto the query's (x_query = rotation * x_target +
// translation), {"rotation": [[...], [...], [...]], "translation": [...]}
// with the rotation row by row (the identity with no pair).
void writeResultTable(const std::vector<SearchHit>& hits, const std::vector<TableColumn>& variantColumns,
                      const TableStyle& style, std::ostream& out);

}  // namespace seedtools
