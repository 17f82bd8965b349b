/*
 * Stops the fuzz run through requireThat at the first record with a NaN or infinite coordinate; an
 * empty list passes.
 */
#include "atom_promises.h"

#include "fuzz_input.h"

#include <cmath>

namespace seedtools {

void checkFiniteCoordinates(const std::vector<ATOMStruct>& records) {
    for (const ATOMStruct& rec : records) {
        requireThat(std::isfinite(rec.x) && std::isfinite(rec.y) && std::isfinite(rec.z),
                    "a record kept by a fixed-column reader has finite coordinates");
    }
}

}  // namespace seedtools
