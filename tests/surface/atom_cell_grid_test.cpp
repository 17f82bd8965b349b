#include "atom_cell_grid.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

ATOMStruct atomAt(float x, float y, float z) {
    ATOMStruct a;
    a.x = x;
    a.y = y;
    a.z = z;
    return a;
}

// The oracle: every atom of the list, in order, by the float distance.
std::vector<int> scan(const std::vector<ATOMStruct>& atoms, float x, float y, float z, float radius) {
    std::vector<int> found;
    for (int i = 0; i < static_cast<int>(atoms.size()); ++i) {
        const ATOMStruct& a = atoms[static_cast<size_t>(i)];
        const float dx = x - a.x, dy = y - a.y, dz = z - a.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) <= radius) found.push_back(i);
    }
    return found;
}

// Query points that probe the cell borders: random ones in and around the
// box, the atoms themselves, and points exactly one radius (and one float
// step less or more) away from an atom along each axis.
std::vector<std::array<float, 3>> probes(const std::vector<ATOMStruct>& atoms, float radius, std::mt19937& rng) {
    std::uniform_real_distribution<float> coord(-30.0f, 50.0f);
    std::vector<std::array<float, 3>> points;
    for (int i = 0; i < 300; ++i) points.push_back({coord(rng), coord(rng), coord(rng)});
    for (size_t i = 0; i < atoms.size(); i += 5) {
        const ATOMStruct& a = atoms[i];
        points.push_back({a.x, a.y, a.z});
        for (float r : {radius, std::nextafter(radius, 0.0f), std::nextafter(radius, 100.0f)}) {
            points.push_back({a.x + r, a.y, a.z});
            points.push_back({a.x, a.y - r, a.z});
            points.push_back({a.x, a.y, a.z + r});
        }
    }
    return points;
}

}  // namespace

TEST(AtomCellGrid, FindsExactlyWhatAFullScanFindsInListOrder) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> coord(-20.0f, 40.0f);
    std::vector<ATOMStruct> atoms;
    for (int i = 0; i < 2000; ++i) atoms.push_back(atomAt(coord(rng), coord(rng), coord(rng)));
    // Two atoms on one spot, and an atom on the exact grid of cell borders.
    atoms.push_back(atoms[7]);
    atoms.push_back(atomAt(4.8f, 9.6f, -4.8f));

    for (float radius : {0.0f, 0.3f, 1.0f, 4.8f, 6.0f, 25.0f}) {
        const AtomCellGrid cells(atoms, radius);
        size_t total = 0;
        std::vector<int> found;
        for (const auto& p : probes(atoms, radius, rng)) {
            cells.atomsWithin(p[0], p[1], p[2], found);
            ASSERT_EQ(found, scan(atoms, p[0], p[1], p[2], radius))
                << "radius " << radius << " at " << p[0] << " " << p[1] << " " << p[2];
            total += found.size();
        }
        EXPECT_GT(total, 0u) << radius;
    }
}

TEST(AtomCellGrid, OddPositionsAndRadii) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An atom a million Angstrom away stretches the box; atoms without a
    // finite position are never within a finite radius.
    const std::vector<ATOMStruct> atoms = {atomAt(0, 0, 0),   atomAt(1e6f, 0, 0), atomAt(nan, 0, 0),
                                           atomAt(inf, 0, 0), atomAt(1, 1, 1),    atomAt(1e6f, 2, 0)};
    const struct {
        float radius;
        float x, y, z;
    } cases[] = {
        {2.0f, 0.5f, 0.5f, 0.5f}, {2.0f, 1e6f, 1, 0},  {0.0f, 1, 1, 1},    {-0.0f, 1, 1, 1}, {-1.0f, 0, 0, 0},
        {nan, 0, 0, 0},           {inf, 3, 3, 3},      {inf, inf, 0, 0},   {2.0f, nan, 0, 0}, {2.0f, -inf, 0, 0},
        {5.0f, -1e30f, 0, 0},     {3e38f, 0, 0, 0},
    };
    for (const auto& t : cases) {
        const AtomCellGrid cells(atoms, t.radius);
        std::vector<int> found = {99};
        cells.atomsWithin(t.x, t.y, t.z, found);
        EXPECT_EQ(found, scan(atoms, t.x, t.y, t.z, t.radius))
            << "radius " << t.radius << " at " << t.x << " " << t.y << " " << t.z;
    }
    // The atom at x = 4 is 4 + 1e-7 A away, but the float difference rounds
    // to 4: it is within the radius, though the next cell begins at x = 4.
    const std::vector<ATOMStruct> border = {atomAt(0, 0, 0), atomAt(4, 0, 0)};
    std::vector<int> beyond;
    AtomCellGrid(border, 4.0f).atomsWithin(-1e-7f, 0, 0, beyond);
    EXPECT_EQ(beyond, (std::vector<int>{0, 1}));
    // Nothing to bin at all.
    const AtomCellGrid none({atomAt(nan, nan, nan)}, 4.0f);
    std::vector<int> found = {99};
    none.atomsWithin(0, 0, 0, found);
    EXPECT_TRUE(found.empty());
}
