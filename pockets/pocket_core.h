#pragma once

#include "pocket_finder.h"

#include <cstddef>
#include <vector>

namespace seedtools {

// The ligand-sized core of a pocket: `count` of its probes, grown from its
// most buried probe through probes that touch on the lattice (faces, edges
// and corners), the most buried reachable probe first (of equals, the first
// on the lattice). A found pocket fills every buried corner of a cleft and
// is described larger than the ligand that would bind there; its core is
// the part a ligand would fill first. Indices into pocket.probes,
// ascending; fewer than `count` when the touching probes run out (all of a
// found pocket's probes touch, so then every one of them).
std::vector<std::size_t> pocketCore(const FoundPocket& pocket, std::size_t count);

}  // namespace seedtools
