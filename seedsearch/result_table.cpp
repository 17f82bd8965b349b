/*
 * Writes search hits to a stream as TSV, CSV or JSON. Each hit first becomes a row of formatted
 * fields that remember whether they are text and whether a number was finite; the writers differ
 * mainly in how they use those marks. Values and column names are matched by position alone, so
 * kColumns, fields and the caller's variant columns must agree in order and number. JSON also
 * carries the transform of each hit.
 */
#include "result_table.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// A column added here needs its value at the same position in fields(), ahead of the variant
// scores; writeJson uses a value's index to look up its name.
const char* const kColumns[] = {"query",  "target", "rank",        "score",        "pairs",
                                "coverage_query", "coverage_target", "AVG", "SUM", "avgRP",
                                "navgRP", "seeds_query", "seeds_target", "rmsd", "pairs_within_2A"};

// One field of a row: text, or a number already formatted.
struct Field {
    std::string text;
    bool isText = false;
    bool isFinite = true;
};

Field textField(const std::string& text) { return {text, true, true}; }
// Finiteness is recorded while the value is still a double, so that no writer has to recognise
// "nan" or "inf" in the text.
Field numberField(double value) { return {formatNumber(value), false, std::isfinite(value)}; }
Field countField(int value) { return {std::to_string(value), false, true}; }

std::vector<Field> fields(const SearchHit& hit) {
    std::vector<Field> row = {textField(hit.query),        textField(hit.target),          countField(hit.rank),
                              numberField(hit.score),      countField(hit.pairs),          numberField(hit.coverageQuery),
                              numberField(hit.coverageTarget), numberField(hit.AVG),       numberField(hit.SUM),
                              numberField(hit.avgRP),      numberField(hit.navgRP),        countField(hit.seedsQuery),
                              countField(hit.seedsTarget), numberField(hit.rmsdA),         countField(hit.pairsWithin2A)};
    // Variant scores come last, as their names do in writeResultTable; each hit needs exactly one
    // score per variant column.
    for (double score : hit.variantScores) row.push_back(numberField(score));
    return row;
}

std::string csvQuoted(const std::string& text) {
    // Text without a comma, quote or line end stays bare. Otherwise it is enclosed in quotes and
    // inner quotes are doubled: a,"b" becomes "a,""b""".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

void writeDelimited(const std::vector<SearchHit>& hits, const std::vector<std::string>& names, char separator,
                    bool quote, std::ostream& out) {
    for (std::size_t i = 0; i < names.size(); ++i) out << (i ? std::string(1, separator) : "") << names[i];
    out << '\n';
    for (const SearchHit& hit : hits) {
        const std::vector<Field> row = fields(hit);
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i) out << separator;
            // Numbers never need quoting, since formatNumber writes no commas. TSV has no quoting
            // at all, so its rows rely on names free of tabs and line ends.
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

void writeJson(const std::vector<SearchHit>& hits, const std::vector<std::string>& names, std::ostream& out) {
    out << '[';
    for (std::size_t h = 0; h < hits.size(); ++h) {
        const std::vector<Field> row = fields(hits[h]);
        out << (h ? ",\n  {" : "\n  {");
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i) out << ", ";
            out << jsonQuoted(names[i]) << ": ";
            if (row[i].isText) {
                out << jsonQuoted(row[i].text);
            } else {
                // JSON has no notation for nan or infinity, so null takes their place.
                out << (row[i].isFinite ? row[i].text : "null");
            }
        }
        out << ", ";
        writeTransform(hits[h].transform, out);
        out << '}';
    }
    // No hits give "[]" on one line; otherwise the closing bracket gets a line of its own.
    out << (hits.empty() ? "]\n" : "\n]\n");
}

}  // namespace

// Names must match exactly, in lower case; on false, `format` keeps the value it had.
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

std::string jsonQuoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

std::string formatNumber(double value) {
    // Handled apart from to_chars so that a nan's sign or payload cannot alter the spelling.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char text[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // whatever the locale: 0.1 gives "0.1". That fits easily in 64 characters. It adds no
    // terminating NUL, so the string is cut at result.ptr.
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

void writeResultTable(const std::vector<SearchHit>& hits, const std::vector<std::string>& variantColumns,
                      TableFormat format, std::ostream& out) {
    std::vector<std::string> names(std::begin(kColumns), std::end(kColumns));
    // Appended in the caller's order, which must be the order of each hit's variantScores.
    names.insert(names.end(), variantColumns.begin(), variantColumns.end());
    switch (format) {
        case TableFormat::Tsv: writeDelimited(hits, names, '\t', false, out); break;
        case TableFormat::Csv: writeDelimited(hits, names, ',', true, out); break;
        case TableFormat::Json: writeJson(hits, names, out); break;
    }
}
