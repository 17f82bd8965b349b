#pragma once

#include "comparison_view.h"

#include <ostream>
#include <string>

namespace seedtools {

// What the pair table's comment lines name.
struct PairTableSource {
    std::string seedsA, seedsB;      // seed files as given
    std::string proteinA, proteinB;  // protein files as given
    int seedCountA = 0, seedCountB = 0;
    MatchSettings match;
};

// OUT_pairs.tsv: comment lines ("# key: value") with the inputs, the
// matching's settings, the RMSD, the pairs within 2 A and the transform that
// moves B onto A (x_A = rotation * x_B + translation, the rotation row by
// row); then a header line and one row per accepted pair with the columns
// seed_a, seed_b, x_a, y_a, z_a, x_b, y_b, z_b, score, descriptor_distance,
// histogram_distance, weighted_sum, surface_term, shape, potential,
// visibility, hbond_counts, hydrophobicity, aromatic_count, distance_A,
// superposed_distance_A, residues_a, residues_b (comma-separated residue
// labels, empty when none lies within 4 A). Numbers round-trip.
void writePairTable(const ComparisonView& view, const std::vector<SEED>& seedsA, const std::vector<SEED>& seedsB,
                    const PairTableSource& source, std::ostream& out);

}  // namespace seedtools
