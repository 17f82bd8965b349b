/*
 * Writes a comparison of two pockets as tab-separated text: comment lines about the inputs and the
 * fit, a header row, then one row per matched pair. writePairTable does all the output in one pass
 * over the view; residueList and writeNumbers build the cells of a row. The view holds only
 * indices of seeds, so the coordinates come from the two seed lists, which must be the ones the
 * view was made from.
 */
#include "pair_table.h"

#include "result_table.h"

#include <cstddef>

namespace seedtools {

namespace {

// The names stand in the order in which writePairTable writes the cells: 2 seed indices, 19
// numbers, 2 residue lists. A column added here needs its value at the same place in the row.
const char* const kColumns[] = {"seed_a",        "seed_b",
                                "x_a",           "y_a",
                                "z_a",           "x_b",
                                "y_b",           "z_b",
                                "score",         "descriptor_distance",
                                "histogram_distance", "weighted_sum",
                                "surface_term",  "shape",
                                "potential",     "visibility",
                                "hbond_counts",  "hydrophobicity",
                                "aromatic_count", "distance_A",
                                "superposed_distance_A", "residues_a",
                                "residues_b"};

// Puts a comma before each label but the first. An empty list gives an empty cell, so the row
// keeps its 23 columns.
std::string residueList(const std::vector<ResidueId>& residues) {
    std::string text;
    for (const ResidueId& residue : residues) {
        if (!text.empty()) text += ',';
        text += residueLabel(residue);
    }
    return text;
}

// Each value brings its own leading tab, so the line must already hold a first cell.
void writeNumbers(std::ostream& out, std::initializer_list<double> values) {
    for (double value : values) out << '\t' << formatNumber(value);
}

}  // namespace

void writePairTable(const ComparisonView& view, const std::vector<SEED>& seedsA, const std::vector<SEED>& seedsB,
                    const PairTableSource& source, std::ostream& out) {
    const Superposition& fit = view.superposition;
    const MatchSettings& m = source.match;
    out << "# pocket_a: " << source.seedsA << " (" << source.seedCountA << " seeds), protein " << source.proteinA
        << '\n';
    out << "# pocket_b: " << source.seedsB << " (" << source.seedCountB << " seeds), protein " << source.proteinB
        << '\n';
    out << "# weights: " << formatNumber(m.w1) << ' ' << formatNumber(m.w2) << ' ' << formatNumber(m.w3) << '\n';
    out << "# threshold: " << formatNumber(m.T) << '\n';
    out << "# pairs: " << view.pairs.size() << '\n';
    out << "# superposition: B moved onto A by the least-squares fit of the matched seeds' positions, each pair "
           "weighted by its pair term\n";
    out << "# rmsd_A: " << formatNumber(fit.rmsdA) << '\n';
    out << "# pairs_within_2A: " << fit.pairsWithin2A << '\n';
    out << "# rotation:";
    for (const auto& row : fit.transform.rotation) {
        for (double value : row) out << ' ' << formatNumber(value);
    }
    out << "\n# translation:";
    for (double value : fit.transform.translation) out << ' ' << formatNumber(value);
    out << '\n';

    for (std::size_t i = 0; i < std::size(kColumns); ++i) out << (i ? "\t" : "") << kColumns[i];
    out << '\n';
    for (const ViewPair& pair : view.pairs) {
        // pair.seedA and pair.seedB count from 0 and index both the seed lists and the view's
        // residue lists, so those must agree in order and length.
        const SEED& s = seedsA[static_cast<std::size_t>(pair.seedA)];
        const SEED& t = seedsB[static_cast<std::size_t>(pair.seedB)];
        const SeedDistTerms& d = pair.terms;
        out << pair.seedA << '\t' << pair.seedB;
        writeNumbers(out, {s.x, s.y, s.z, t.x, t.y, t.z, pair.score, pair.descriptorDistance, pair.histogramDistance,
                           pair.weightedSum, pair.surfaceTerm, d.L0, d.L1, d.L2, d.H, d.L4, d.R, pair.distanceA,
                           pair.superposedDistanceA});
        out << '\t' << residueList(view.residuesA[static_cast<std::size_t>(pair.seedA)]) << '\t'
            << residueList(view.residuesB[static_cast<std::size_t>(pair.seedB)]) << '\n';
    }
}

}  // namespace seedtools
