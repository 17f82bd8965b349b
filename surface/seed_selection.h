#pragma once

#include "seed.h"
#include "seed_vec.h"

#include <string>
#include <vector>

namespace seedtools {

// Thinning of the seed collection so that the kept seeds lie a number of grid
// steps apart, by interval or by the atoms of a PQR file.

// The seeds a spacing selection may still choose, by position in the
// collection. Removing a seed and testing one cost O(1); the first available
// position only moves forward, since seeds are never made available again.
class AvailableSeeds {
public:
    // Every position 0..count-1 available.
    explicit AvailableSeeds(int count);

    // False for -1 and any position outside the collection.
    bool isAvailable(int position) const;
    // Does nothing when the position is not available.
    void remove(int position);
    int count() const { return count_; }
    // The lowest available position, or -1 when none is left.
    int first();

private:
    std::vector<char> free_;
    int count_;
    int first_ = 0;
};

// Removes every available seed that can be reached from grid point (a, b, c)
// through 26-neighbouring grid points that carry a seed (available or not) and
// lie strictly closer than r grid steps to (a, b, c); the seed at (a, b, c)
// is removed too.
void removeNei(const SeedVec& seeds, AvailableSeeds& available, int a, int b, int c, int r);

// Appends seed i to `chosen` and removes its neighbourhood of radius n (see
// removeNei). A grid table that does not name seed i at its own grid point
// ends the run (status -1), since nothing would ever remove the seed.
void chooseSeed(const SeedVec& seeds, AvailableSeeds& available, int i, int n, SeedList& chosen);

// The end of every selection: the surface points of the current seeds lose
// their seed, the chosen seeds (in order of choice) become the collection,
// their surface points carry their new positions and the grid table is
// rebuilt.
void finishSelection(SeedVec& seeds, SeedList chosen);

// Keeps seeds about n grid steps apart: the lowest available seed is chosen
// and its neighbourhood of radius n removed, while more than n + 1 seeds are
// available. An empty collection ends the run ("seed size is too small : 0",
// status -1), and so does a grid table that does not name a chosen seed at
// its own grid point, since that seed could never be removed.
void SelSeedByInterval(SeedVec& seeds, int n);

// For each ATOM record of the PQR file in turn, keeps the available seed
// nearest to the atom within a window of 3.5 A half-width (when it lies closer
// than that half-width in grid steps, read as Angstrom) and removes its
// neighbourhood of radiusA (Angstrom, rounded to grid steps).
void SelSeedByAtm_from_PQR(SeedVec& seeds, const std::string& pqrFile, float radiusA);

}  // namespace seedtools
