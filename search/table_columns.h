#pragma once

#include <string>
#include <vector>

namespace seedtools {

// Which way a column of the result table goes when two pockets are more alike.
enum class ColumnDirection { None, Higher, Lower };

struct TableColumn {
    std::string name;
    ColumnDirection direction = ColumnDirection::None;
};

// The columns every result table starts with, in order. A new column is added
// here, with its direction, so that the header, the direction line and
// --help all name it.
const std::vector<TableColumn>& resultColumns();

// The line written above a TSV or CSV header, which says for every column
// with a direction which way is "more similar":
// "# higher is more similar: score, ...; lower is more similar: rank, ...".
std::string directionLine(const std::vector<TableColumn>& columns);

}  // namespace seedtools
