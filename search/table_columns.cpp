/*
 * Keeps the ordered list of result columns and builds from their directions the comment line that
 * says which way each value means more alike.
 */
#include "table_columns.h"

namespace seedtools {

const std::vector<TableColumn>& resultColumns() {
    using D = ColumnDirection;
    // Built on the first call and shared afterwards, so the returned reference stays valid for
    // callers.
    static const std::vector<TableColumn> columns = {
        {"query", D::None},           {"target", D::None},         {"rank", D::Lower},
        {"score", D::Higher},         {"pairs", D::Higher},        {"coverage_query", D::Higher},
        {"coverage_target", D::Higher}, {"AVG", D::Lower},         {"SUM", D::Lower},
        {"avgRP", D::Lower},          {"navgRP", D::Lower},        {"seeds_query", D::None},
        {"seeds_target", D::None},    {"rmsd", D::Lower},          {"pairs_within_2A", D::Higher}};
    return columns;
}

std::string directionLine(const std::vector<TableColumn>& columns) {
    std::string higher, lower;
    for (const TableColumn& column : columns) {
        // A column without a direction binds to lower here, but is skipped before anything is
        // appended.
        std::string& list = column.direction == ColumnDirection::Higher ? higher : lower;
        if (column.direction == ColumnDirection::None) continue;
        list += (list.empty() ? "" : ", ") + column.name;
    }
    std::string line = "#";
    if (!higher.empty()) line += " higher is more similar: " + higher;
    // The semicolon stands between two groups, so a line with one group has none.
    if (!higher.empty() && !lower.empty()) line += ";";
    if (!lower.empty()) line += " lower is more similar: " + lower;
    return line;
}

}  // namespace seedtools
