/*
 * Prints a square score matrix as a TSV or CSV grid, with the pocket names as first row and first
 * column.
 */
#include "score_matrix_table.h"

#include "fatal_error.h"

namespace seedtools {

void writeScoreMatrix(const ScoreMatrix& matrix, const TableStyle& style, std::ostream& out) {
    // Refused before the first byte is written, so out stays untouched.
    if (style.format == TableFormat::Json) throw FatalError("the score matrix is written as tsv or csv\n", 1);
    const bool csv = style.format == TableFormat::Csv;
    const char separator = csv ? ',' : '\t';
    const auto name = [csv](const std::string& text) { return csv ? csvQuoted(text) : text; };
    out << "pocket";
    for (const std::string& column : matrix.names) out << separator << name(column);
    out << '\n';
    // matrix.scores must hold one row per name, in the order of the names.
    for (std::size_t a = 0; a < matrix.names.size(); ++a) {
        out << name(matrix.names[a]);
        for (double score : matrix.scores[a]) out << separator << formatRounded(score, style.digits);
        out << '\n';
    }
}

}  // namespace seedtools
