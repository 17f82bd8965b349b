/*
 * Writes search hits as TSV, CSV or JSON. Each hit is first turned into a row of fields that are
 * already formatted, and the writers then add only separators, quoting and layout. Names and
 * values are matched purely by position, so the columns, the row and the variant scores must agree
 * in order and number. JSON differs in that it ignores the requested digits, replaces non-finite
 * numbers and adds the superposition's transform.
 */
#include "result_table.h"

#include "utf8_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace seedtools {

namespace {

// One field of a row: text, or a number already formatted.
struct Field {
    // The flags keep what the text alone no longer tells: whether to quote it, and whether JSON
    // can hold it as a number.
    std::string text;
    bool isText = false;
    bool isFinite = true;
};

Field textField(const std::string& text) { return {text, true, true}; }
Field countField(int value) { return {std::to_string(value), false, true}; }

// The order here must follow resultColumns(), with the variant scores last. A new column has to be
// added in both places at the same position, or the values after it appear under the wrong names.
std::vector<Field> fields(const SearchHit& hit, int digits) {
    const auto numberField = [digits](double value) -> Field {
        return {formatRounded(value, digits), false, std::isfinite(value)};
    };
    std::vector<Field> row = {textField(hit.query),
                              textField(hit.target),
                              countField(hit.rank),
                              numberField(hit.score),
                              countField(hit.pairs),
                              numberField(hit.coverageQuery),
                              numberField(hit.coverageTarget),
                              numberField(hit.AVG),
                              numberField(hit.SUM),
                              numberField(hit.surfaceDistanceGap),
                              numberField(hit.straightDistanceGap),
                              countField(hit.seedsQuery),
                              countField(hit.seedsTarget),
                              numberField(hit.rmsdA),
                              countField(hit.pairsWithin2A)};
    // Each hit needs as many scores as there are variant columns: the JSON writer looks up a name
    // for every field by index, and one score too many would read past the end of the columns.
    for (double score : hit.variantScores) row.push_back(numberField(score));
    return row;
}

// Two lines come before the hits: the direction line, then the column names. Quoting touches text
// fields only, so numbers are written the same way in both formats.
void writeDelimited(const std::vector<SearchHit>& hits, const std::vector<TableColumn>& columns, char separator,
                    bool quote, int digits, std::ostream& out) {
    out << directionLine(columns) << '\n';
    for (std::size_t i = 0; i < columns.size(); ++i) out << (i ? std::string(1, separator) : "") << columns[i].name;
    out << '\n';
    for (const SearchHit& hit : hits) {
        const std::vector<Field> row = fields(hit, digits);
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i) out << separator;
            out << (quote && row[i].isText ? csvQuoted(row[i].text) : row[i].text);
        }
        out << '\n';
    }
}

// The superposition's transform, which has no place in a flat table:
// "transform": {"rotation": [[row 0], [row 1], [row 2]], "translation": [...]}.
void writeTransform(const RigidTransform& transform, std::ostream& out) {
    out << "\"transform\": {\"rotation\": [";
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& row = transform.rotation[i];
        out << (i ? ", [" : "[") << formatNumber(row[0]) << ", " << formatNumber(row[1]) << ", "
            << formatNumber(row[2]) << ']';
    }
    out << "], \"translation\": [" << formatNumber(transform.translation[0]) << ", "
        << formatNumber(transform.translation[1]) << ", " << formatNumber(transform.translation[2]) << "]}";
}

// Rows are built with 0 digits, which makes formatRounded hand every number to formatNumber
// unrounded.
void writeJson(const std::vector<SearchHit>& hits, const std::vector<TableColumn>& columns, std::ostream& out) {
    out << '[';
    for (std::size_t h = 0; h < hits.size(); ++h) {
        const std::vector<Field> row = fields(hits[h], 0);
        out << (h ? ",\n  {" : "\n  {");
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i) out << ", ";
            out << jsonQuoted(columns[i].name) << ": ";
            if (row[i].isText) {
                out << jsonQuoted(row[i].text);
            } else {
                // JSON has no notation for infinity or NaN, so such a value becomes null.
                out << (row[i].isFinite ? row[i].text : "null");
            }
        }
        out << ", ";
        writeTransform(hits[h].transform, out);
        out << '}';
    }
    // Without hits the output is "[]" on one line; otherwise the bracket closes on a line of its
    // own.
    out << (hits.empty() ? "]\n" : "\n]\n");
}

}  // namespace

// The match is exact and case-sensitive: "CSV" returns false, and `format` then keeps its earlier
// value.
bool parseTableFormat(const std::string& name, TableFormat& format) {
    if (name == "tsv") {
        format = TableFormat::Tsv;
    } else if (name == "csv") {
        format = TableFormat::Csv;
    } else if (name == "json") {
        format = TableFormat::Json;
    } else {
        return false;
    }
    return true;
}

// Only text with a comma, a quote or a line end is wrapped, and quotes inside are doubled: a"b,c
// becomes "a""b,c".
std::string csvQuoted(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// Walks the text by code point, so a character of several bytes is copied whole from `start` to
// `at`. Bytes that do not decode become the replacement character, which keeps the output valid
// UTF-8. The loop needs nextCodePoint to move `at` forward on failure too, or it would not end.
std::string jsonQuoted(const std::string& text) {
    std::string quoted = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        std::uint32_t point = 0;
        if (!nextCodePoint(text, at, point)) {
            quoted += "\xef\xbf\xbd";  // U+FFFD, the replacement character
        } else if (point == '"' || point == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(point);
        } else if (point < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(point));
            quoted += escape;
        } else {
            quoted.append(text, start, at - start);
        }
    }
    return quoted + '"';
}

std::string formatRounded(double value, int digits) {
    if (digits <= 0 || !std::isfinite(value)) return formatNumber(value);
    char text[400];  // a whole double below 1.8e308 with no exponent fits
    std::to_chars_result result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
    if (std::fabs(value) >= 1.0 && std::find(text, result.ptr, 'e') != result.ptr) {
        result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 0);
    }
    return std::string(text, result.ptr);
}

void writeResultTable(const std::vector<SearchHit>& hits, const std::vector<TableColumn>& variantColumns,
                      const TableStyle& style, std::ostream& out) {
    // The variant columns go after the fixed ones, the same order in which the rows append their
    // scores.
    std::vector<TableColumn> columns = resultColumns();
    columns.insert(columns.end(), variantColumns.begin(), variantColumns.end());
    switch (style.format) {
        case TableFormat::Tsv: writeDelimited(hits, columns, '\t', false, style.digits, out); break;
        case TableFormat::Csv: writeDelimited(hits, columns, ',', true, style.digits, out); break;
        case TableFormat::Json: writeJson(hits, columns, out); break;
    }
}

}  // namespace seedtools
