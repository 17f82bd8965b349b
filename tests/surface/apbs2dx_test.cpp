/*
 * Checks how Apbs2DX turns an accessibility map into surface points and seeds, and how it adds the
 * sign of a potential map. Small maps are made by mapOf, written as OpenDX text by writeMap and
 * run through Built, which ties one builder to its two output lists. The order of calls matters:
 * readaccLig, then calSurf, then readpotLig with calSurfPot, or calSurfFilled, which uses up the
 * accessibility grid. The last test repeats the search on an example map with plain loops and
 * compares the results point by point.
 */
#include "example_surface.h"
#include "fatal_error.h"
#include "input_file.h"
#include "grid/scratch_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// An OpenDX map as APBS writes it, on a 0.5 A grid with origin (1, 2, 3).
std::string writeMap(const ScratchDir& dir, const std::string& name, int nx, int ny, int nz,
                     const std::vector<double>& values) {
    std::ostringstream text;
    text << std::setprecision(17);
    text << "# test map\n"
         << "object 1 class gridpositions counts " << nx << " " << ny << " " << nz << "\n"
         << "origin 1 2 3\n"
         << "delta 0.5 0 0\ndelta 0 0.5 0\ndelta 0 0 0.5\n"
         << "object 2 class gridconnections counts " << nx << " " << ny << " " << nz << "\n"
         << "object 3 class array type double rank 0 items " << values.size() << " data follows\n";
    for (double v : values) text << v << "\n";
    text << "attribute \"dep\" string \"positions\"\n";
    return dir.write(name, text.str());
}

// An accessibility map of value `fill` with `other` at the listed points.
std::vector<double> mapOf(int nx, int ny, int nz, double fill, const std::vector<std::vector<int>>& points,
                          double other) {
    std::vector<double> v(static_cast<size_t>(nx * ny * nz), fill);
    // z runs fastest: point (i, j, k) sits at (i * ny + j) * nz + k, so (1, 1, 1) on a 3 x 3 x 3
    // grid is value 13.
    for (const auto& p : points) v[static_cast<size_t>((p[0] * ny + p[1]) * nz + p[2])] = other;
    return v;
}

// The builder fills the two lists through the pointers set in the constructor, so they must live
// as long as it does; declared first, they are destroyed last. A copied struct would leave its
// builder on the original's lists.
struct Built {
    SeedVec seeds;
    SurfVec surfaces;
    Apbs2DX builder;

    Built() {
        builder.setSeedVec(&seeds);
        builder.setSurfVec(&surfaces);
    }
    void build(const std::string& accPath, int margin = 1) {
        builder.readaccLig(accPath);
        builder.calSurf(margin);
    }
    std::vector<std::vector<int>> surfaceIndices() const {
        std::vector<std::vector<int>> out;
        for (const Surf& s : surfaces.getSurfs()) out.push_back({s.a, s.b, s.c});
        return out;
    }
    std::vector<std::vector<int>> seedIndices() const {
        std::vector<std::vector<int>> out;
        for (const Seed& s : seeds.getSeeds()) {
            int a, b, c;
            s.getABC(a, b, c);
            out.push_back({a, b, c});
        }
        return out;
    }
};

// On a grid of zeros and ones this is the number of ones. The grid must still hold its values:
// getGrid() is null for accDX after calSurfFilled and for filledDX after clear().
double sum(const VolumeDX& grid) {
    double total = 0;
    for (int p = 0; p < grid.size(); ++p) total += grid.getGrid()[p];
    return total;
}

}  // namespace

TEST(Apbs2DX, EnclosedSolventPointGivesOneSeedAndSevenSurfacePoints) {
    ScratchDir dir;
    Built m;
    // One solvent point in an interior cube: its six face neighbours and the point itself make
    // seven surface points, while edge and corner neighbours do not count.
    m.build(writeMap(dir, "acc.dx", 3, 3, 3, mapOf(3, 3, 3, 0.0, {{1, 1, 1}}, 1.0)));

    // Surface points in grid order; the seed on the solvent point.
    const std::vector<std::vector<int>> expected = {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1},
                                                    {1, 1, 2}, {1, 2, 1}, {2, 1, 1}};
    EXPECT_EQ(m.surfaceIndices(), expected);
    EXPECT_EQ(m.seedIndices(), (std::vector<std::vector<int>>{{1, 1, 1}}));
    EXPECT_EQ(m.surfaces.getSurf(3)->getSeedIndex(), 0);
    EXPECT_EQ(m.seeds.getSeed(0)->getSurf(), m.surfaces.getSurf(3));
    for (const Surf& s : m.surfaces.getSurfs()) {
        EXPECT_EQ(s.index, (s.a * 3 + s.b) * 3 + s.c);
        EXPECT_EQ(s.getPro(0), 1.0);
        EXPECT_EQ(s.getPro(3), 0.0);  // no potential map
        EXPECT_EQ(s.getSeedIndex(), s.index == 13 ? 0 : -1);
        float x, y, z;
        m.builder.accDX.geometry.worldPosition(s.a, s.b, s.c, x, y, z);
        EXPECT_EQ(s.x, x);
        EXPECT_EQ(s.y, y);
        EXPECT_EQ(s.z, z);
    }
    // The seed's own position is its point's; grid centre (1.5, 2.5, 3.5).
    float ex, ey, ez;
    m.seeds.getSeed(0)->getEXYZ(ex, ey, ez);
    EXPECT_EQ(ex, 1.5f);
    EXPECT_EQ(ey, 2.5f);
    EXPECT_EQ(ez, 3.5f);

    const GridGeometry& g = m.seeds.geometry;
    EXPECT_EQ(g.size(), 27);
    EXPECT_EQ(g.spacing[2], 0.5f);
    EXPECT_EQ(g.centre[1], 2.5f);
    EXPECT_TRUE(m.surfaces.geometry == g);

    EXPECT_EQ(m.surfaces.size(), 7);
    ASSERT_EQ(m.seeds.size(), 1);
    EXPECT_EQ(m.seeds.getSeed(0)->getSurf()->index, 13);

    // The filled grid has 1 at solvent points. accDX gives up its values in this call, so anything
    // that needs them must come first. The VolumeDX from getSurfFilled shares filledDX's storage
    // instead of copying it.
    m.builder.calSurfFilled();
    const VolumeDX filled = m.builder.getSurfFilled();
    EXPECT_EQ(filled.getGrid(), m.builder.filledDX.getGrid());
    EXPECT_EQ(m.builder.accDX.getGrid(), nullptr);
    EXPECT_EQ(sum(filled), 1.0);
    EXPECT_EQ(filled.getGrid()[13], 1.0);
    EXPECT_EQ(filled.min[0], 1.0f);
    EXPECT_EQ(filled.min[2], 3.0f);
    m.builder.clear();
    EXPECT_EQ(m.builder.filledDX.getGrid(), nullptr);
}

TEST(Apbs2DX, UniformMapsGiveNoSurface) {
    for (double value : {1.0, 0.0, 0.5}) {
        ScratchDir dir;
        Built m;
        // Without both kinds of point there is no boundary. The counts differ per axis, so a
        // swapped axis would show; 5 * 4 * 6 = 120 is the filled sum when all is solvent, and 0.5
        // counts as interior.
        m.build(writeMap(dir, "acc.dx", 5, 4, 6, mapOf(5, 4, 6, value, {}, value)));
        EXPECT_EQ(m.surfaces.size(), 0) << value;
        EXPECT_EQ(m.seeds.size(), 0) << value;
        EXPECT_EQ(m.seeds.geometry.counts[1], 4);
        m.builder.calSurfFilled();
        EXPECT_EQ(sum(m.builder.filledDX), value == 1.0 ? 120.0 : 0.0) << value;
    }
}

TEST(Apbs2DX, AnythingButExactlyOneIsInterior) {
    ScratchDir dir;
    Built m;
    // Solvent everywhere but a fractional value and a NaN next to the centre.
    std::vector<double> acc = mapOf(3, 3, 4, 1.0, {}, 0.0);
    acc[(1 * 3 + 1) * 4 + 2] = 0.5;
    acc[(1 * 3 + 1) * 4 + 0] = kNaN;
    acc[(0 * 3 + 0) * 4 + 0] = 0.999999;
    m.build(writeMap(dir, "acc.dx", 3, 3, 4, acc));
    // calSurf has rewritten accDX as a mask with 1 for interior points and 0 for solvent, the
    // reverse of the filled map. NaN ends up interior because it never compares equal to 1.0. The
    // sum of 3 includes the corner with 0.999999, which is no surface point because no examined
    // solvent point touches it.
    EXPECT_EQ(m.builder.accDX.getGrid()[(1 * 3 + 1) * 4 + 2], 1.0);
    EXPECT_EQ(m.builder.accDX.getGrid()[(1 * 3 + 1) * 4 + 0], 1.0);
    EXPECT_EQ(m.builder.accDX.getGrid()[0], 1.0);
    EXPECT_EQ(sum(m.builder.accDX), 3.0);
    // Only (1, 1, 1) is examined; the 0.5 and NaN points are its interior neighbours.
    EXPECT_EQ(m.surfaceIndices(), (std::vector<std::vector<int>>{{1, 1, 0}, {1, 1, 1}, {1, 1, 2}}));
    EXPECT_EQ(m.seedIndices(), (std::vector<std::vector<int>>{{1, 1, 1}}));
}

TEST(Apbs2DX, MarginPointsAreNeverExaminedButTouchedFromInside) {
    ScratchDir dir;
    {
        // 5^3 solvent with interior points on the faces j = 0 and i = nx - 1.
        Built m;
        // Margin 1 examines indices 1 to 3 on each axis. (2, 1, 2) finds (2, 0, 2) and (3, 2, 2)
        // finds (4, 2, 2); the neighbours of the corner (0, 0, 0) all lie on faces, so it stays
        // out.
        m.build(writeMap(dir, "m1.dx", 5, 5, 5, mapOf(5, 5, 5, 1.0, {{2, 0, 2}, {4, 2, 2}, {0, 0, 0}}, 0.0)));
        EXPECT_EQ(m.surfaceIndices(),
                  (std::vector<std::vector<int>>{{2, 0, 2}, {2, 1, 2}, {3, 2, 2}, {4, 2, 2}}));
        EXPECT_EQ(m.seedIndices(), (std::vector<std::vector<int>>{{2, 1, 2}, {3, 2, 2}}));
    }
    {
        // Margin 2: interior points one layer inside the margin (index 1 and
        // nx - 2) are reached; one at index 0 is not, nor is the solvent
        // point at index 1 next to it.
        Built m;
        m.build(writeMap(dir, "m2.dx", 7, 7, 7, mapOf(7, 7, 7, 1.0, {{1, 3, 3}, {3, 3, 0}, {5, 3, 3}}, 0.0)), 2);
        EXPECT_EQ(m.surfaceIndices(), (std::vector<std::vector<int>>{{1, 3, 3}, {2, 3, 3}, {4, 3, 3}, {5, 3, 3}}));
        EXPECT_EQ(m.seedIndices(), (std::vector<std::vector<int>>{{2, 3, 3}, {4, 3, 3}}));
    }
    // With a margin below 1 the search would reach points on the faces, which have neighbours
    // outside the grid. This refusal carries status -1, while the one for unequal counts carries
    // 1.
    for (int margin : {0, -1}) {
        Built m;
        m.builder.readaccLig(writeMap(dir, "m0.dx", 3, 3, 3, mapOf(3, 3, 3, 1.0, {}, 0.0)));
        try {
            m.builder.calSurf(margin);
            ADD_FAILURE() << "margin " << margin << " accepted";
        } catch (const FatalError& e) {
            EXPECT_EQ(e.message, "calSurf needs a margin of at least 1, not " + std::to_string(margin) + "\n");
            EXPECT_EQ(e.status, -1);
        }
    }
}

TEST(Apbs2DX, PotentialSignOnTheSurface) {
    ScratchDir dir;
    Built m;
    m.build(writeMap(dir, "acc.dx", 3, 3, 3, mapOf(3, 3, 3, 0.0, {{1, 1, 1}}, 1.0)));
    struct Case {
        int a, b, c;
        double potential, sign;
    };
    // The sign is that of the negated potential, and its size must exceed 0.0001: -0.001 gives 1,
    // 0.001 gives -1, and NaN gives 0. The seven rows cover every surface point of this map.
    const Case cases[] = {
        {1, 1, 0, -0.0001, 0},  // negated and rounded to float: just below 0.0001
        {1, 1, 1, -0.001, 1}, {1, 1, 2, 0.001, -1}, {1, 0, 1, 0.0001, 0},
        {1, 2, 1, -668.29, 1}, {2, 1, 1, 525.781, -1}, {0, 1, 1, kNaN, 0},
    };
    std::vector<double> pot(27, 7.0);  // points off the surface: not read
    for (const Case& t : cases) pot[static_cast<size_t>((t.a * 3 + t.b) * 3 + t.c)] = t.potential;
    m.builder.readpotLig(writeMap(dir, "pot.dx", 3, 3, 3, pot));
    m.builder.calSurfPot();
    for (const Case& t : cases) {
        EXPECT_EQ(m.surfaces.getSurf(t.a, t.b, t.c)->getPro(3), t.sign) << t.potential;
        EXPECT_EQ(m.builder.potDX.getGrid()[(t.a * 3 + t.b) * 3 + t.c], t.sign);
    }
    // The whole grid is converted, not just the surface: this corner held 7.0, and its negation
    // gives -1.
    EXPECT_EQ(m.builder.potDX.getGrid()[0], -1.0);
}

TEST(Apbs2DX, PotentialMapOnOtherCountsIsRefused) {
    ScratchDir dir;
    Built m;
    const std::string acc = writeMap(dir, "acc.dx", 3, 3, 3, mapOf(3, 3, 3, 0.0, {{1, 1, 1}}, 1.0));
    m.build(acc);
    // As many values as the accessibility map, on other counts.
    const std::string pot = writeMap(dir, "pot.dx", 1, 3, 9, std::vector<double>(27, -1.0));
    m.builder.readpotLig(pot);
    try {
        m.builder.calSurfPot();
        ADD_FAILURE() << "potential map on other counts accepted";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message, "Potential map " + pot + " has grid counts 1 3 9 but accessibility map " + acc +
                                 " has 3 3 3\n");
        EXPECT_EQ(e.status, 1);
    }
    // The refusal leaves the surface points unchanged, so their potential signs are still the
    // starting 0.
    for (const Surf& s : m.surfaces.getSurfs()) EXPECT_EQ(s.getPro(3), 0.0);
}

namespace {

// The counts and values of a DX file, read independently of VolumeDX.
struct RawMap {
    int n[3] = {0, 0, 0};
    std::vector<double> values;
};

// The map's text, through the programs' own plain-or-gzip input.
RawMap readRaw(const std::string& path) {
    InputFile in(path);
    std::string text;
    char chunk[1 << 16];
    for (size_t got; (got = in.read(chunk, sizeof chunk)) > 0;) text.append(chunk, got);
    RawMap map;
    // The first "counts" belongs to the gridpositions line. 6 and 12 are the lengths of the two
    // phrases searched for, so parsing starts right after each.
    std::istringstream counts(text.substr(text.find("counts") + 6));
    counts >> map.n[0] >> map.n[1] >> map.n[2];
    const char* p = text.c_str() + text.find("data follows") + 12;
    map.values.resize(static_cast<size_t>(map.n[0]) * map.n[1] * map.n[2]);
    for (double& v : map.values) {
        char* end;
        // strtod skips the line break before a number and leaves end just behind it, where the
        // next one starts.
        v = std::strtod(p, &end);
        p = end;
    }
    return map;
}

}  // namespace

TEST(Apbs2DXRealMap, SurfaceOfTheFkbpPocketMatchesAnIndependentCount) {
    const std::string accPath = exampleMap("protein_smol.dx");
    const std::string potPath = exampleMap("protein_pot.dx");
    ExampleSurface m(kWithPotential | kWithFilledMap);

    // Independent: solvent points (exactly 1.0) at least one point from every
    // face that touch a non-solvent face neighbour are seeds; they and those
    // neighbours are the surface.
    const RawMap acc = readRaw(accPath);
    ASSERT_EQ(acc.n[0] * acc.n[1] * acc.n[2], 912673);
    const int nx = acc.n[0], ny = acc.n[1], nz = acc.n[2];
    // A set keeps each index once, though a point may touch several neighbours of the other kind,
    // and yields them in ascending order, which is grid order.
    std::set<int> seeds, surface;
    int solvent = 0;
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            for (int k = 0; k < nz; ++k) {
                const int p = (i * ny + j) * nz + k;
                if (acc.values[p] != 1.0) continue;
                ++solvent;
                if (i < 1 || j < 1 || k < 1 || i > nx - 2 || j > ny - 2 || k > nz - 2) continue;
                // Steps of 1, nz and ny * nz move along z, y and x. The margin test above keeps
                // all six neighbours inside the grid.
                for (int q : {p - 1, p + 1, p - nz, p + nz, p - ny * nz, p + ny * nz}) {
                    if (acc.values[q] == 1.0) continue;
                    surface.insert(q);
                    surface.insert(p);
                    seeds.insert(p);
                }
            }
        }
    }
    // The data set's own statistics: 794950 values of exactly 1.
    EXPECT_EQ(solvent, 794950);
    EXPECT_EQ(sum(m.builder.filledDX), 794950.0);
    ASSERT_GT(seeds.size(), 1000u);

    ASSERT_EQ(m.surfaces.size(), static_cast<int>(surface.size()));
    ASSERT_EQ(m.seeds.size(), static_cast<int>(seeds.size()));
    // Both lists in grid order, each seed on its own point.
    auto expectedSurf = surface.begin();
    auto expectedSeed = seeds.begin();
    const RawMap pot = readRaw(potPath);
    for (int s = 0; s < m.surfaces.size(); ++s, ++expectedSurf) {
        const Surf& point = *m.surfaces.getSurf(s);
        ASSERT_EQ(point.index, *expectedSurf);
        ASSERT_EQ((point.a * ny + point.b) * nz + point.c, point.index);
        // Negated, rounded to float, then compared with the double 0.0001: the rounding decides
        // values at the limit, as in the sign test above.
        const float negated = static_cast<float>(-pot.values[point.index]);
        const double sign = negated > 0.0001 ? 1.0 : (negated < -0.0001 ? -1.0 : 0.0);
        ASSERT_EQ(point.getPro(3), sign) << point.index;
        // A negative seed index marks a surface point without a seed, so expectedSeed moves on
        // only at seeds.
        if (point.getSeedIndex() < 0) continue;
        ASSERT_EQ(point.index, *expectedSeed);
        ASSERT_EQ(m.seeds.getSeed(point.getSeedIndex())->getSurf(), &point);
        ++expectedSeed;
    }
    EXPECT_EQ(expectedSeed, seeds.end());
    // Lookups by grid index agree with the lists.
    m.seeds.mapSeedABC();
    // A step of 97 samples the list; with more than 1000 seeds, at least 11 are looked up.
    for (int t = 0; t < m.seeds.size(); t += 97) {
        int a, b, c;
        ASSERT_EQ(m.seeds.getABC(a, b, c, t), 1);
        EXPECT_EQ(m.seeds.getSeedIndex(a, b, c), t);
        EXPECT_EQ(m.surfaces.getSurf(a, b, c), m.seeds.getSeed(t)->getSurf());
    }
}
