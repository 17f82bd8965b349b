/*
 * Loads a map from disk and checks the state the reader left in it, aborting through requireThat
 * at the first breach. A FatalError from readDX ends the check quietly.
 */
#include "map_promises.h"

#include "fatal_error.h"
#include "fuzz_input.h"
#include "volume_dx.h"

#include <cmath>

namespace seedtools {

void readMapAndCheckPromises(const std::string& path) {
    VolumeDX map;
    try {
        map.readDX(path);
    } catch (const FatalError&) {
        return;
    }
    requireThat(map.geometry.counts[0] >= 0 && map.geometry.counts[1] >= 0 && map.geometry.counts[2] >= 0, "grid counts are not negative");
    for (int a = 0; a < 3; ++a) {
        // A NaN spacing fails here too, since any ordered comparison with NaN is false.
        requireThat(map.geometry.spacing[a] >= 0.01f, "the spacing is at least 0.01 Angstrom");
        requireThat(std::isfinite(map.min[a]), "the origin is finite");
        requireThat(std::isfinite(map.geometry.centre[a]), "the centre is finite");
    }
    const double* values = map.getGrid();
    requireThat(values != nullptr, "a map read has a value array");
    // Reading every value lets the address sanitizer see an array shorter
    // than the counts.
    volatile double sum = 0.0;
    // The volatile sum keeps the compiler from dropping these reads, though the total is never
    // used.
    for (int i = 0; i < map.size(); ++i) sum = sum + values[i];
}

}  // namespace seedtools
