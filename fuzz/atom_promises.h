#pragma once

#include "atom_struct.h"

#include <vector>

namespace seedtools {

// Every record a fixed-column reader kept has finite coordinates: a line
// whose coordinate columns are cut or not numbers is refused.
void checkFiniteCoordinates(const std::vector<ATOMStruct>& records);

}  // namespace seedtools
