// Whole runs of seeddesc on a hand-made wall with a cavity (tests/data/driver):
// console, exit status, the files written and the seed descriptor file,
// checked against what the fixture's map and atoms give.
#include "close_lists.h"
#include "labelled_seed_file.h"
#include "seeddesc_runner.h"
#include "volume_dx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

const std::string kData = TEST_DATA_DIR "/driver/";
const std::string kMap = kData + "wall_smol.dx";
const std::string kPot = kData + "wall_pot.dx";
const std::string kMol2 = kData + "wall.mol2";
const std::string kXlogp = kData + "wall.xlogp";
const std::string kPqr = kData + "wall.pqr";

constexpr float kHBondRadiusA = 4.8f;  // 0.8 x the default descriptor radius

// The atoms of wall.mol2 with the hydrogen-bond role their types and bonds
// give: the hydroxyl oxygen (O.3, two neighbours) and the amine nitrogen (N.3,
// three neighbours, none sp2) accept, their hydrogens donate, the carbons
// have no role.
struct FixtureAtom {
    int serial;
    int residue;
    float x, y, z;
    double hbType;
};
const std::vector<FixtureAtom> kAtoms = {
    {1, 1, 1.4f, 6.8f, 1.6f, 0.1}, {2, 1, 2.6f, 6.0f, 2.2f, 1.0},  {3, 1, 3.2f, 6.6f, 1.9f, -1.0},
    {4, 2, 1.4f, 1.8f, 1.6f, 0.1}, {5, 2, 2.6f, 2.4f, 2.2f, 1.0},  {6, 2, 3.2f, 1.8f, 1.9f, -1.0},
    {7, 2, 3.2f, 2.9f, 1.4f, -1.0},
};

template <class... T>
std::string text(const T&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

// The surface the accessibility map gives: every solvent point at least one
// point inside the border that touches the interior through a face carries
// a seed, and it and those interior neighbours are surface points.
struct MapSurface {
    VolumeDX map;
    std::vector<char> surface, seed;
    int nx, ny, nz;

    explicit MapSurface(const std::string& path) {
        map.readDX(path);
        nx = map.geometry.counts[0];
        ny = map.geometry.counts[1];
        nz = map.geometry.counts[2];
        surface.assign(static_cast<size_t>(map.size()), 0);
        seed = surface;
        const double* v = map.getGrid();
        for (int i = 1; i < nx - 1; ++i) {
            for (int j = 1; j < ny - 1; ++j) {
                for (int k = 1; k < nz - 1; ++k) {
                    if (v[key(i, j, k)] != 1.0) continue;
                    const int faces[6][3] = {{i, j, k + 1}, {i, j, k - 1}, {i, j + 1, k},
                                             {i, j - 1, k}, {i + 1, j, k}, {i - 1, j, k}};
                    for (const auto& f : faces) {
                        if (v[key(f[0], f[1], f[2])] == 1.0) continue;
                        surface[key(f[0], f[1], f[2])] = 1;
                        surface[key(i, j, k)] = seed[key(i, j, k)] = 1;
                    }
                }
            }
        }
    }
    size_t key(int i, int j, int k) const { return static_cast<size_t>((i * ny + j) * nz + k); }
    void position(int i, int j, int k, float& x, float& y, float& z) const { map.geometry.worldPosition(i, j, k, x, y, z); }
    long seeds() const { return std::count(seed.begin(), seed.end(), 1); }
};

const MapSurface& wall() {
    static const MapSurface built(kMap);
    return built;
}

float distanceTo(const FixtureAtom& a, float x, float y, float z) {
    const float dx = x - a.x, dy = y - a.y, dz = z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The atoms within the hydrogen-bond radius of a point, in atom order.
std::vector<const FixtureAtom*> atomsNear(float x, float y, float z) {
    std::vector<const FixtureAtom*> near;
    for (const FixtureAtom& a : kAtoms) {
        if (distanceTo(a, x, y, z) <= kHBondRadiusA) near.push_back(&a);
    }
    return near;
}

// Role of the nearest atom within the radius (the first of equals), 0 without one.
double hbRoleAt(float x, float y, float z) {
    const FixtureAtom* nearest = nullptr;
    for (const FixtureAtom* a : atomsNear(x, y, z)) {
        if (!nearest || distanceTo(*a, x, y, z) < distanceTo(*nearest, x, y, z)) nearest = a;
    }
    return nearest ? nearest->hbType : 0.0;
}

// What compacting a grid of the fixture's parameters prints when the grid is
// non-zero exactly at `marks`.
std::vector<std::string> compactionLines(const std::vector<char>& marks) {
    const MapSurface& w = wall();
    int lo[3] = {999999, 999999, 999999}, hi[3] = {0, 0, 0};
    for (int i = 0; i < w.nx; ++i) {
        for (int j = 0; j < w.ny; ++j) {
            for (int k = 0; k < w.nz; ++k) {
                if (!marks[w.key(i, j, k)]) continue;
                const int p[3] = {i, j, k};
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], p[a]);
                    hi[a] = std::max(hi[a], p[a]);
                }
            }
        }
    }
    const int extent = std::max({0, hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    const int r = static_cast<int>(extent / 2.0 * 1.4);
    const int n = 2 * r + 1;
    int c[3];
    for (int a = 0; a < 3; ++a) c[a] = static_cast<int>((lo[a] + hi[a]) / 2.0);
    float p[3];
    w.position(c[0], c[1], c[2], p[0], p[1], p[2]);
    return {"Para: ",
            "\tgs: 14 18 18 \tcen: 3.25 4.25 4.25 \tdel: 0.5 0.5 0.5",
            text(c[0], ", ", c[1], ", ", c[2], " -> ", p[0], ",", p[1], ", ", p[2]),
            "Para: ",
            text("\tgs: ", n, " ", n, " ", n, " \tcen: ", p[0], " ", p[1], " ", p[2], " \tdel: 0.5 0.5 0.5")};
}

// Surface points that some atom reaches: the non-zero points of the
// hydrogen-bond grid (every role is non-zero).
std::vector<char> hbondMarks() {
    const MapSurface& w = wall();
    std::vector<char> marks(w.surface.size(), 0);
    for (int i = 0; i < w.nx; ++i) {
        for (int j = 0; j < w.ny; ++j) {
            for (int k = 0; k < w.nz; ++k) {
                float x, y, z;
                w.position(i, j, k, x, y, z);
                marks[w.key(i, j, k)] = w.surface[w.key(i, j, k)] && !atomsNear(x, y, z).empty();
            }
        }
    }
    return marks;
}

std::vector<std::string> runArgs(const std::vector<std::string>& more) {
    std::vector<std::string> args = {"-s", kMap, "-mol2", kMol2, "-o", "w"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Four ligand atoms 4.5 A off the wall's surface: the pocket faces them, but
// no seed lies within the 5 A of the interface.
const char* const kLigandOffTheInterface =
    "HETATM    1  C1  LIG A   1       9.000   4.250   4.250  1.00  0.00           C\n"
    "HETATM    2  C2  LIG A   1       9.000   4.500   4.250  1.00  0.00           C\n"
    "HETATM    3  C3  LIG A   1       9.000   4.250   4.500  1.00  0.00           C\n"
    "HETATM    4  C4  LIG A   1       9.000   4.500   4.500  1.00  0.00           C\n";

// The files a run left in its folder, apart from the fixtures it was given.
std::set<std::string> filesWritten(const ScratchDir& dir, const std::set<std::string>& given) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file(""))) {
        const std::string name = entry.path().filename().string();
        if (!given.count(name)) names.insert(name);
    }
    return names;
}

// Each expected line is either the exact text or, behind "re:", a pattern
// the whole line must match.
void expectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n) {
        if (expected[n].compare(0, 3, "re:") == 0) {
            EXPECT_TRUE(std::regex_match(actual[n], std::regex(expected[n].substr(3))))
                << "line " << n << ": \"" << actual[n] << "\" against " << expected[n];
        } else {
            EXPECT_EQ(actual[n], expected[n]) << "line " << n;
        }
    }
}

// The checks that hold for every seed of a run on the wall: it sits on a seed
// point of the map, its positions are the grid point's, its distances form a
// symmetric table with zeros on the diagonal, and its invariant slots are the
// expected ones with 72 values per block at order 15.
void expectWallSeeds(const LabelledSeedFileOf<float>& file, const std::map<int, size_t>& invariantSizes) {
    const MapSurface& w = wall();
    ASSERT_EQ(static_cast<size_t>(file.header.seedCount), file.seeds.size());
    EXPECT_EQ(file.header.gridCounts, (std::array<int, 3>{14, 18, 18}));
    EXPECT_EQ(file.header.spacing, (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(file.header.centre, (std::array<float, 3>{3.25f, 4.25f, 4.25f}));
    const size_t n = file.seeds.size();
    for (size_t i = 0; i < n; ++i) {
        const LabelledSeedOf<float>& s = file.seeds[i];
        const auto [a, b, c] = s.gridPosition;
        ASSERT_TRUE(a >= 0 && a < w.nx && b >= 0 && b < w.ny && c >= 0 && c < w.nz) << i;
        EXPECT_TRUE(w.seed[w.key(a, b, c)]) << "seed " << i << " is not on a seed point";
        EXPECT_EQ(s.surfaceIndex, static_cast<int>(w.key(a, b, c))) << i;
        float x, y, z;
        w.position(a, b, c, x, y, z);
        EXPECT_EQ(s.surfacePosition, (std::array<float, 3>{x, y, z})) << i;
        EXPECT_EQ(s.position, s.surfacePosition) << i;
        EXPECT_EQ(s.properties[0], 1.0) << i;
        EXPECT_EQ(s.properties[1], 0.0) << i;
        EXPECT_TRUE(s.properties[4] >= 0.0 && s.properties[4] <= 1.0) << i;
        EXPECT_EQ(s.visHist.size(), 10u) << i;
        std::map<int, size_t> sizes;
        for (int slot = 0; slot < 8; ++slot) {
            if (s.invs[static_cast<size_t>(slot)]) sizes[slot] = s.invs[static_cast<size_t>(slot)]->size();
        }
        EXPECT_EQ(sizes, invariantSizes) << i;
        ASSERT_EQ(s.distances.size(), n) << i;
        EXPECT_EQ(s.distances[i], 0.0f) << i;
        for (size_t j = 0; j < n; ++j) {
            EXPECT_EQ(s.distances[j], file.seeds[j].distances.at(i)) << i << " " << j;
            if (j != i) {
                EXPECT_GT(s.distances[j], 0.0f) << i << " " << j;
            }
        }
    }
}

}  // namespace

TEST(SeeddescWallRun, PrintsItsStagesWritesTheFourGridsAndDescribesEverySeed) {
    ScratchDir dir;
    const ProgramRun r = runSeeddesc(dir, runArgs({"-dx"}));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.err, "");
    const std::string seedText = readText(dir.file("w.seed"));
    const LabelledSeedFileOf<float> file = readLabelledSeedFile<float>(dir.file("w.seed"));
    ASSERT_GT(file.seeds.size(), 1u);

    // Console: the selection from every seed point of the map, the grid index
    // of each kept seed, then the compaction of the shape and hydrogen-bond
    // grids after their descriptors.
    std::vector<std::string> expected = {
        "OUTPUT FNS: w_ep.dx w_su.dx w_seed.dx",
        "readjusting radius from 4.8 to 5.5",
        "readjusting radius from 4.8 to 5.5",
        "readjusting radius from 4.8 to 5.5",
        "START select seed by Interval: 2.5 Angstroms ( every 5 seed point )",
        text("REDUCE SEED SIZE FROM: ", wall().seeds(), "  TO: ", file.header.seedCount),
    };
    for (const LabelledSeedOf<float>& s : file.seeds) expected.push_back(text(s.gridPosition[0], " ", s.gridPosition[1], " ", s.gridPosition[2]));
    expected.push_back("SEED PARA: 14 18 18 0.5 0.5 0.5 3.25 4.25 4.25");
    expected.push_back("LZDrad: 6");
    for (const auto& marks : {wall().surface, hbondMarks()}) {
        for (const std::string& line : compactionLines(marks)) expected.push_back(line);
    }
    expected.push_back("PRINTING SEEDS");
    expectLines(linesOf(r.out), expected);

    EXPECT_EQ(dxFilesIn(dir), (std::set<std::string>{"w_hb.dx", "w_seed.dx", "w_su.dx", "w_vi.dx"}));
    VolumeDX su, seedGrid, hb;
    su.readDX(dir.file("w_su.dx"));
    seedGrid.readDX(dir.file("w_seed.dx"));
    hb.readDX(dir.file("w_hb.dx"));
    const MapSurface& w = wall();
    for (const VolumeDX* g : {&su, &seedGrid, &hb}) {
        EXPECT_EQ(std::vector<int>(g->geometry.counts, g->geometry.counts + 3), (std::vector<int>{14, 18, 18}));
        EXPECT_EQ(std::vector<float>(g->min, g->min + 3), std::vector<float>(w.map.min, w.map.min + 3));
    }
    const std::vector<char> reached = hbondMarks();
    std::vector<char> seeded(w.surface.size(), 0);
    for (const LabelledSeedOf<float>& s : file.seeds) seeded[w.key(s.gridPosition[0], s.gridPosition[1], s.gridPosition[2])] = 1;
    for (size_t p = 0; p < w.surface.size(); ++p) {
        EXPECT_EQ(su.getGrid()[p], w.surface[p] ? 1.0 : 0.0) << p;
        EXPECT_EQ(seedGrid.getGrid()[p], seeded[p] ? 1.0 : 0.0) << p;
        EXPECT_EQ(hb.getGrid()[p] != 0.0, reached[p] != 0) << p;
    }

    // Every seed: the atom lists and the role of the nearest atom within the
    // hydrogen-bond radius; properties that were not asked for stay 0.
    expectWallSeeds(file, {{0, 72}, {5, 144}});
    std::set<double> roles;
    std::set<size_t> listSizes;
    for (const LabelledSeedOf<float>& s : file.seeds) {
        const std::vector<const FixtureAtom*> near = atomsNear(s.surfacePosition[0], s.surfacePosition[1], s.surfacePosition[2]);
        std::vector<int> serials, residues;
        for (const FixtureAtom* a : near) {
            serials.push_back(a->serial);
            if (std::find(residues.begin(), residues.end(), a->residue) == residues.end()) residues.push_back(a->residue);
        }
        EXPECT_TRUE(s.hasCloseLists);
        EXPECT_EQ(closeSerials(s), serials);
        EXPECT_EQ(closeResidueNumbers(s), residues);
        EXPECT_EQ(s.properties[5], hbRoleAt(s.surfacePosition[0], s.surfacePosition[1], s.surfacePosition[2]));
        EXPECT_EQ(hb.getGrid()[w.key(s.gridPosition[0], s.gridPosition[1], s.gridPosition[2])], s.properties[5]);
        for (int slot : {2, 3, 6, 7}) EXPECT_EQ(s.properties[static_cast<size_t>(slot)], 0.0) << slot;
        EXPECT_EQ(s.nAROM, 0);
        roles.insert(s.properties[5]);
        listSizes.insert(serials.size());
    }
    // The fixture reaches seeds with different nearest atoms and leaves some unreached.
    EXPECT_GE(roles.size(), 3u);
    EXPECT_TRUE(listSizes.count(0));
    EXPECT_GE(listSizes.size(), 3u);

    // One seed block, line by line. Every listed atom and residue is named as
    // wall.mol2 names it (atom name; residue name of the substructure), with a
    // blank for the chain MOL2 does not know.
    const LabelledSeedOf<float>& first = file.seeds[0];
    const std::map<int, std::string> atomNames = {{1, "C1"}, {2, "O1"},  {3, "HO1"}, {4, "C2"},
                                                  {5, "N2"}, {6, "HN1"}, {7, "HN2"}};
    const std::map<int, std::string> residueNames = {{1, "SER"}, {2, "LYS"}};
    const auto residueOf = [](int serial) {
        for (const FixtureAtom& atom : kAtoms) {
            if (atom.serial == serial) return atom.residue;
        }
        return 0;
    };
    const auto [a, b, c] = first.gridPosition;
    const std::string position = text(first.surfacePosition[0], " ", first.surfacePosition[1], " ", first.surfacePosition[2]);
    std::vector<std::string> block = {
        "SeedNum: 0",
        "EXYZ: " + position,
        text("index: ", w.key(a, b, c)),
        "XYZ: " + position,
        text("ABC: ", a, " ", b, " ", c),
        "Pro: 8",
        "\t0: 1",
        "\t1: 0",
        "\t2: 0",
        "\t3: 0",
        R"(re:\t4: (0|1|0\.\d+))",
        text("\t5: ", hbRoleAt(first.surfacePosition[0], first.surfacePosition[1], first.surfacePosition[2])),
        "\t6: 0",
        "\t7: 0",
        "ProInvs: 2",
        R"(re:\t0 72 (\S+ ){72})",
        R"(re:\t5 144 (\S+ ){144})",
        "DbtwSeeds: ",
        text("re:", file.header.seedCount, " 0 (\\d+ ){", file.header.seedCount - 1, "}"),
        R"(re:HBDA: \d+ \d+)",
        "nAROM: 0",
        R"(re:visHist: (\d+ ){10})",
        text("cAtom: ", first.closeAtoms.size()),
    };
    for (int serial : closeSerials(first)) {
        const int residue = residueOf(serial);
        block.push_back(text("  ", residue, " ", residueNames.at(residue), " ", serial, " ", atomNames.at(serial)));
    }
    block.push_back(text("cRes: ", first.closeResidues.size()));
    for (int residue : closeResidueNumbers(first)) block.push_back(text("  ", residue, " ", residueNames.at(residue)));
    block.push_back("SeedNum: 1");
    const std::vector<std::string> fileLines = linesOf(seedText);
    ASSERT_GT(fileLines.size(), block.size() + 2);
    expectLines(std::vector<std::string>(fileLines.begin() + 2, fileLines.begin() + 2 + static_cast<long>(block.size())),
                block);
    EXPECT_FALSE(first.closeAtoms.empty());
}

TEST(SeeddescWallRun, EachPropertySwitchAddsItsGridAndItsInvariants) {
    struct Case {
        std::vector<std::string> args;
        std::set<std::string> extraGrids;
        std::map<int, size_t> invariants;
    };
    const std::vector<Case> cases = {
        {{"-d", kPot}, {"w_ep.dx"}, {{0, 72}, {3, 144}, {5, 144}}},
        {{"-xlp", kXlogp}, {"w_XlogP.dx"}, {{0, 72}, {5, 144}, {6, 144}}},
        {{"-d", kPot, "-xlp", kXlogp, "-ar", "-vis"},
         {"w_ep.dx", "w_XlogP.dx", "w_arom.dx"},
         {{0, 72}, {3, 144}, {4, 72}, {5, 144}, {6, 144}, {7, 72}}},
    };
    for (const Case& k : cases) {
        ScratchDir dir;
        std::vector<std::string> more = k.args;
        more.push_back("-dx");
        const ProgramRun r = runSeeddesc(dir, runArgs(more));
        const std::string what = k.args[0] + " ... (" + std::to_string(k.args.size()) + " arguments)";
        ASSERT_EQ(r.status, 0) << what << "\n" << r.out;
        std::set<std::string> grids = {"w_hb.dx", "w_seed.dx", "w_su.dx", "w_vi.dx"};
        grids.insert(k.extraGrids.begin(), k.extraGrids.end());
        EXPECT_EQ(dxFilesIn(dir), grids) << what;
        // Each described grid is compacted once, which prints two parameter blocks.
        const std::vector<std::string> lines = linesOf(r.out);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Para: "), static_cast<long>(2 * k.invariants.size())) << what;

        const LabelledSeedFileOf<float> file = readLabelledSeedFile<float>(dir.file("w.seed"));
        expectWallSeeds(file, k.invariants);
        // Without grids to write, the atoms are mapped after the seeds are
        // chosen, and onto the chosen seeds only: the seed file is the same.
        ScratchDir gridless;
        ASSERT_EQ(runSeeddesc(gridless, runArgs(k.args)).status, 0) << what;
        EXPECT_EQ(readText(gridless.file("w.seed")), readText(dir.file("w.seed"))) << what;
        const bool potential = k.invariants.count(3) > 0, hydrophobic = k.invariants.count(6) > 0;
        std::set<double> signs, hydrophobicity;
        for (const LabelledSeedOf<float>& s : file.seeds) {
            // The map's potential is 0.8 (y - 4.25) kT/e; its sign is stored negated.
            EXPECT_EQ(s.properties[3], potential ? (s.surfacePosition[1] < 4.25f ? 1.0 : -1.0) : 0.0) << what;
            EXPECT_TRUE(std::fabs(s.properties[2]) <= 1.0) << what;
            if (!potential) {
                EXPECT_EQ(s.properties[2], 0.0) << what;
            }
            hydrophobicity.insert(s.properties[6]);
        }
        if (hydrophobic) {
            for (double v : hydrophobicity) EXPECT_TRUE(v == 1.0 || v == -1.0 || v == 0.0) << v;
            EXPECT_GE(hydrophobicity.size(), 2u) << what;
        } else {
            EXPECT_EQ(hydrophobicity, std::set<double>{0.0}) << what;
        }
    }
}

TEST(SeeddescWallRun, SfEndsAfterThePropertyGridsWithStatus255) {
    ScratchDir dir;
    const ProgramRun r = runSeeddesc(dir, runArgs({"-dx", "-sf", "never_read.dx"}));
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out,
              "OUTPUT FNS: w_ep.dx w_su.dx w_seed.dx\n"
              "readjusting radius from 4.8 to 5.5\n"
              "readjusting radius from 4.8 to 5.5\n"
              "readjusting radius from 4.8 to 5.5\n");
    EXPECT_EQ(dxFilesIn(dir), (std::set<std::string>{"w_hb.dx", "w_su.dx", "w_vi.dx"}));
    EXPECT_FALSE(std::filesystem::exists(dir.file("w.seed")));
}

TEST(SeeddescWallRun, ASeedFileThatCannotBeCreatedEndsWithStatusOneAndItsName) {
    ScratchDir dir;
    const ProgramRun r = runSeeddesc(dir, {"-s", kMap, "-mol2", kMol2, "-o", "missing/w"});
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "PRINTING SEEDS");
    EXPECT_EQ(lines.back(), "Cannot create the seed descriptor file missing/w.seed: No such file or directory");
    EXPECT_EQ(r.out.back(), '\n');
}

// Under a file size limit the writes fail part-way: the run ends with the
// reason and leaves the earlier file of that name, and no partial one.
TEST(SeeddescWallRun, AWriteThatFailsPartWayKeepsTheEarlierFileAndLeavesNoPart) {
    const struct {
        std::vector<std::string> more;
        std::string file, lastLine;
    } cases[] = {
        {{}, "w.seed", "Cannot write the seed descriptor file w.seed: File too large"},
        {{"-dx"}, "w_su.dx", "Cannot write the DX file w_su.dx: File too large"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        dir.write(c.file, "the earlier file\n");
        // 4 blocks: 2 kB under dash, 4 kB under bash; either is below both files.
        const ProgramRun r = runSeeddesc(dir, runArgs(c.more), "ulimit -f 4");
        EXPECT_EQ(r.status, 1) << c.file;
        ASSERT_FALSE(r.out.empty());
        EXPECT_EQ(linesOf(r.out).back(), c.lastLine);
        EXPECT_EQ(readText(dir.file(c.file)), "the earlier file\n");
        EXPECT_EQ(filesWritten(dir, {}), std::set<std::string>{c.file});
    }
}

TEST(SeeddescWallRun, LigandSwitchesWithoutALigandChangeNothing) {
    ScratchDir plainDir, switchedDir;
    const ProgramRun plain = runSeeddesc(plainDir, runArgs({"-d", kPot}));
    const ProgramRun switched = runSeeddesc(switchedDir, runArgs({"-lsel", "-d", kPot, "-lsc", "-lcs"}));
    ASSERT_EQ(plain.status, 0);
    EXPECT_EQ(switched.status, 0);
    EXPECT_EQ(switched.out, plain.out);
    const std::string seeds = readText(plainDir.file("w.seed"));
    EXPECT_FALSE(seeds.empty());
    EXPECT_EQ(readText(switchedDir.file("w.seed")), seeds);
    EXPECT_EQ(plain.out.find("I am ok here"), std::string::npos);
    EXPECT_EQ(plain.out.find("extract pocket region"), std::string::npos);
}

TEST(SeeddescWallRun, PselSelectsBySurfaceAtomsOfThePqrFileInsteadOfByInterval) {
    ScratchDir dir;
    const ProgramRun r = runSeeddesc(dir, runArgs({"-q", kPqr, "-psel"}));
    ASSERT_EQ(r.status, 0) << r.out;
    const LabelledSeedFileOf<float> file = readLabelledSeedFile<float>(dir.file("w.seed"));
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[4], "START select seed by close surface Atom2");
    EXPECT_EQ(lines[5], text("REDUCE SEED SIZE FROM: ", wall().seeds(), "  TO: ", file.header.seedCount));
    EXPECT_EQ(r.out.find("START select seed by Interval"), std::string::npos);
    // At most one seed per atom of the PQR file.
    EXPECT_GE(file.seeds.size(), 1u);
    EXPECT_LE(file.seeds.size(), kAtoms.size());
    expectWallSeeds(file, {{0, 72}, {5, 144}});
}

// With -q the close atoms and residues are named as the PQR file names them:
// its chain, residue name and number (pdb2pqr --keep-chain layout, a number
// glued to its chain), the atom names and serials staying the MOL2 file's.
TEST(SeeddescWallRun, PqrNamesTheCloseAtomsAndResiduesByItsChainAndResidueNumbers) {
    ScratchDir dir;
    const std::string pqr = dir.write("chain.pqr",
                                      "ATOM      1  C1  SER B  41       1.400   6.800   1.600 -0.1000 1.9080\n"
                                      "ATOM      2  O1  SER B  41       2.600   6.000   2.200 -0.6500 1.7210\n"
                                      "ATOM      3  HO1 SER B  41       3.200   6.600   1.900  0.4200 0.0000\n"
                                      "ATOM      4  C2  LYS B1002       1.400   1.800   1.600 -0.0100 1.9080\n"
                                      "ATOM      5  N2  LYS B1002       2.600   2.400   2.200 -0.3000 1.8240\n"
                                      "ATOM      6  HN1 LYS B1002       3.200   1.800   1.900  0.3300 0.6000\n"
                                      "ATOM      7  HN2 LYS B1002       3.200   2.900   1.400  0.3300 0.6000\n");
    const ProgramRun r = runSeeddesc(dir, runArgs({"-q", pqr}));
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string text = readText(dir.file("w.seed"));
    EXPECT_EQ(text.find('\0'), std::string::npos);
    const std::map<int, std::pair<int, std::string>> residueOfMol2 = {{1, {41, "SER"}}, {2, {1002, "LYS"}}};
    const std::map<int, std::string> atomNames = {{1, "C1"}, {2, "O1"},  {3, "HO1"}, {4, "C2"},
                                                  {5, "N2"}, {6, "HN1"}, {7, "HN2"}};
    size_t atomEntries = 0, residueEntries = 0;
    for (const LabelledSeedOf<float>& seed : readLabelledSeedFile<float>(dir.file("w.seed")).seeds) {
        ASSERT_TRUE(seed.hasCloseLists);
        for (const CloseAtom& atom : seed.closeAtoms) {
            const auto& residue = residueOfMol2.at(kAtoms.at(static_cast<size_t>(atom.serial - 1)).residue);
            EXPECT_EQ(atom.chain, 'B');
            EXPECT_EQ(atom.resSeq, residue.first);
            EXPECT_EQ(atom.resName, residue.second);
            EXPECT_EQ(atom.atomName, atomNames.at(atom.serial));
            ++atomEntries;
        }
        for (const CloseResidue& residue : seed.closeResidues) {
            EXPECT_EQ(residue.chain, 'B');
            EXPECT_TRUE((residue.resSeq == 41 && residue.resName == "SER") ||
                        (residue.resSeq == 1002 && residue.resName == "LYS"))
                << residue.resSeq << " " << residue.resName;
            ++residueEntries;
        }
    }
    EXPECT_GT(atomEntries, 0u);
    EXPECT_GT(residueEntries, 0u);
    EXPECT_NE(text.find("\nB 1002 LYS\n"), std::string::npos);
}

TEST(SeeddescWallRun, AnAtomFileThatCannotBeReadOrHoldsNoAtomsIsRefusedFirstOnAnyThreadCount) {
    ScratchDir dir;
    const std::string missing = dir.file("missing.file");
    const std::string noAtoms = dir.write("no_atoms.txt", "REMARK no atoms here\nEND\n");
    const std::string otherAtoms = dir.write("other.xlogp", "             9 C9           C         C.3.h2        0.900\n");
    const std::string cannotOpen = ": cannot be opened (No such file or directory)";
    // The ligand's first line as `cut -c1-46` leaves it, without z.
    const std::string cutLigand = dir.write("cut.pdb", std::string(kLigandOffTheInterface).substr(0, 46) + "\n");
    const struct {
        std::vector<std::string> more;
        std::string message;
        int status = 1;
    } cases[] = {
        {{"-mol2", missing}, "-mol2 " + missing + cannotOpen},
        {{"-mol2", noAtoms}, "-mol2 " + noAtoms + ": holds no atoms"},
        {{"-mol2", dir.file("")}, "-mol2 " + dir.file("") + ": it is a folder"},
        {{"-q", missing}, "-q " + missing + cannotOpen},
        {{"-q", missing, "-psel"}, "-q " + missing + cannotOpen},
        {{"-q", noAtoms, "-psel"}, "-q " + noAtoms + ": holds no ATOM or HETATM line"},
        {{"-xlp", missing}, "-xlp " + missing + cannotOpen},
        {{"-xlp", otherAtoms}, "-xlp " + otherAtoms + ": lists none of the atoms of " + kMol2},
        {{"-l", missing}, "-l " + missing + cannotOpen},
        {{"-l", noAtoms}, "no atom or hetatm found in " + noAtoms, 255},
        {{"-l", noAtoms, "-lsc"}, "no atom or hetatm found in " + noAtoms, 255},
        {{"-l", cutLigand}, cutLigand + ", line 1: the coordinate columns 31-54 are incomplete or not numbers: \"" +
                                std::string(kLigandOffTheInterface).substr(0, 46) + "\""},
    };
    for (const auto& c : cases) {
        const ProgramRun r = runSeeddesc(dir, runArgs(c.more));
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_EQ(r.out, "OUTPUT FNS: w_ep.dx w_su.dx w_seed.dx\n" + c.message + "\n");
        EXPECT_EQ(filesWritten(dir, {"no_atoms.txt", "other.xlogp", "cut.pdb"}), std::set<std::string>{}) << c.message;
    }
    // The maps are read beside the molecule, and the PQR records beside the
    // MOL2 atoms; a missing potential map must not be what is reported,
    // whichever step of the molecule's reading refuses its file.
    for (const auto& c : {cases[0], cases[5], cases[7], cases[9]}) {
        for (const char* threads : {"1", "2"}) {
            std::vector<std::string> more = c.more;
            more.insert(more.end(), {"-d", missing, "-j", threads});
            const ProgramRun r = runSeeddesc(dir, runArgs(more));
            EXPECT_EQ(r.status, c.status) << c.message << ", " << threads;
            EXPECT_EQ(r.out, "OUTPUT FNS: w_ep.dx w_su.dx w_seed.dx\n" + c.message + "\n") << threads;
        }
    }
}

TEST(SeeddescWallRun, ASelectionThatKeepsNoSeedEndsWithStatusOneAndNoSeedFile) {
    ScratchDir dir;
    const std::string ligand = dir.write("lig.pdb", kLigandOffTheInterface);
    const std::string farAtom = dir.write("far.pqr", "ATOM      1  C1  SER     1      20.000   4.250   4.250 -0.1000 1.9080\n");
    const struct {
        std::vector<std::string> more;
        std::string lastLines;
    } cases[] = {
        {{"-l", ligand},
         "START find interface \nNo seed to describe: no seed of the pocket lies at the interface of the ligand in " +
             ligand + "; no seed file is written\n"},
        {{"-q", farAtom, "-psel"},
         "  TO: 0\nNo seed to describe: no surface seed lies within the -sa distance of an atom of " + farAtom +
             "; no seed file is written\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = runSeeddesc(dir, runArgs(c.more));
        EXPECT_EQ(r.status, 1) << c.lastLines;
        ASSERT_GE(r.out.size(), c.lastLines.size());
        EXPECT_EQ(r.out.substr(r.out.size() - c.lastLines.size()), c.lastLines);
        EXPECT_EQ(filesWritten(dir, {"lig.pdb", "far.pqr"}), std::set<std::string>{}) << c.lastLines;
    }
}
