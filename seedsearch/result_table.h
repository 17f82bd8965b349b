#pragma once

#include "search_hit.h"

#include <ostream>
#include <string>
#include <vector>

enum class TableFormat { Tsv, Csv, Json };

bool parseTableFormat(const std::string& name, TableFormat& format);

// The shortest text that reads back as the same double, independent of the
// locale; "nan", "inf" and "-inf" for what is not finite.
std::string formatNumber(double value);

// `text` as a JSON string: in double quotes, with quotes, backslashes and
// control characters escaped.
std::string jsonQuoted(const std::string& text);

// Writes the hits as a table: one row per hit with the columns query, target,
// rank, score, pairs, coverage_query, coverage_target, AVG, SUM, avgRP,
// navgRP, seeds_query, seeds_target, rmsd, pairs_within_2A, then one column
// per name in `variantColumns`. TSV and CSV start with a header line; JSON is
// an array of objects with the same fields, a number that is not finite
// written as null, and one more field: "transform", the superposition that
// moves the target's seeds onto the query's (x_query = rotation * x_target +
// translation), {"rotation": [[...], [...], [...]], "translation": [...]}
// with the rotation row by row (the identity with no pair).
void writeResultTable(const std::vector<SearchHit>& hits, const std::vector<std::string>& variantColumns,
                      TableFormat format, std::ostream& out);
