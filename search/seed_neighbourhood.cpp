#include "seed_neighbourhood.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace seedtools {

namespace {

// Squared distance in double from the atom's float coordinates.
double squaredDistance(const SEED& seed, const ATOMStruct& atom) {
    const double dx = seed.x - static_cast<double>(atom.x);
    const double dy = seed.y - static_cast<double>(atom.y);
    const double dz = seed.z - static_cast<double>(atom.z);
    return dx * dx + dy * dy + dz * dz;
}

// Readers leave a chain or insertion code they do not know as '\0' or ' '.
char blankIfUnset(char c) { return c == '\0' ? ' ' : c; }

ResidueId residueOf(const ATOMStruct& atom) {
    return {blankIfUnset(atom.chainID), atom.resName, atom.resSeq, blankIfUnset(atom.iCode)};
}

bool sameResidue(const ResidueId& a, const ResidueId& b) {
    return a.chain == b.chain && a.number == b.number && a.insertion == b.insertion && a.name == b.name;
}

}  // namespace

std::string residueLabel(const ResidueId& residue) {
    std::string label(1, residue.chain == ' ' ? '-' : residue.chain);
    label += ':' + residue.name + ':' + std::to_string(residue.number);
    if (residue.insertion != ' ') label += residue.insertion;
    return label;
}

std::vector<ResidueId> residuesNearSeed(const SEED& seed, const std::vector<ATOMStruct>& atoms, double radiusA) {
    std::vector<ResidueId> residues;
    const double limit = radiusA * radiusA;
    for (const ATOMStruct& atom : atoms) {
        if (!(squaredDistance(seed, atom) <= limit)) continue;
        const ResidueId residue = residueOf(atom);
        const bool listed = std::any_of(residues.begin(), residues.end(),
                                        [&](const ResidueId& r) { return sameResidue(r, residue); });
        if (!listed) residues.push_back(residue);
    }
    return residues;
}

bool anyAtomNearSeeds(const std::vector<SEED>& seeds, const std::vector<ATOMStruct>& atoms, double radiusA) {
    const double limit = radiusA * radiusA;
    for (const SEED& seed : seeds) {
        for (const ATOMStruct& atom : atoms) {
            if (squaredDistance(seed, atom) <= limit) return true;
        }
    }
    return false;
}

int seedsOnAccessibleSurface(const std::vector<SEED>& seeds, const std::vector<ATOMStruct>& atoms, double toleranceA) {
    constexpr double kWaterRadiusA = 1.4;
    constexpr double kRadiusWithoutChargesA = 1.8;
    int carried = 0;
    for (const SEED& seed : seeds) {
        // The nearest grown sphere's signed distance: outside the union it is
        // the distance to the surface; inside it may understate the depth,
        // which only accepts more, never refuses a seed that lies on it.
        double nearest = std::numeric_limits<double>::infinity();
        for (const ATOMStruct& atom : atoms) {
            const double radius = (atom.radius > 0.0f ? atom.radius : kRadiusWithoutChargesA) + kWaterRadiusA;
            nearest = std::min(nearest, std::sqrt(squaredDistance(seed, atom)) - radius);
        }
        if (std::fabs(nearest) <= toleranceA) ++carried;
    }
    return carried;
}

}  // namespace seedtools
