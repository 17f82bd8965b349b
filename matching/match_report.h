#pragma once

#include "seed_record.h"

#include <iostream>
#include <vector>

namespace seedtools {

// The fixed descriptor weights of seedmatch, for the matching and the report
// alike: electrostatic potential, visibility, hydrogen-bond counts,
// hydrophobicity, aromatic count (the shape term has weight 1).
constexpr double kPotentialWeight = 0.8;
constexpr double kVisibilityWeight = 1.4;
constexpr double kHBondCountWeight = 0.8;
constexpr double kHydrophobicityWeight = 0.1;
constexpr double kAromaticCountWeight = 0.2;

// Prints one line per scored row, "r t score G F K L0 L1 L2 H L4 R E" with
// G the weighted descriptor distance, F the histogram distance,
// K = w2*F + w1*G and E the distance of the two positions in Angstrom, then
// the summary line with the sums and means, the surface-distance average
// (avgRP) and the Euclidean one (navgRP). With no rows, the one fixed line.
void evaluateMatch(const std::vector<SEED>& S1, const std::vector<SEED>& S2,
                   const std::vector<std::vector<double>>& rows, double w1, double w2, double a, double b,
                   double c, double d, double e, std::ostream& out = std::cout);

}  // namespace seedtools
