// Whole runs of seeddesc on the FKBP12 example with DMSO in its pocket: the
// whole surface, and the pocket with each ligand-based seed step. These check
// the structure of what is written, not the numbers.
#include "example_maps.h"
#include "close_lists.h"
#include "labelled_seed_file.h"
#include "ligand_stages.h"
#include "seeddesc_runner.h"
#include "volume_dx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

const std::string kFolder = std::string(EXAMPLES_DIR) + "/fkbp_1d7h_dmso/";
const std::string kMol2 = kFolder + "protein.mol2";
const std::string kLigand = kFolder + "ligand.pdb";  // DMSO, 10 HETATM records

using Position = std::array<float, 3>;

// The serial numbers and substructure ids of the atoms of a MOL2 file.
struct Mol2Ids {
    std::set<int> serials, residues;
};

Mol2Ids mol2Ids(const std::string& path) {
    Mol2Ids ids;
    std::ifstream in(path);
    std::string line;
    bool atoms = false;
    while (std::getline(in, line)) {
        if (line.rfind("@<TRIPOS>", 0) == 0) {
            atoms = line.rfind("@<TRIPOS>ATOM", 0) == 0;
            continue;
        }
        if (!atoms) continue;
        std::istringstream fields(line);
        int serial = 0, residue = 0;
        std::string name, type;
        float x, y, z;
        if (fields >> serial >> name >> x >> y >> z >> type >> residue) {
            ids.serials.insert(serial);
            ids.residues.insert(residue);
        }
    }
    return ids;
}

// Positions of the ATOM and HETATM records of a PDB file (columns 31-54).
std::vector<Position> pdbPositions(const std::string& text) {
    std::vector<Position> atoms;
    for (const std::string& line : linesOf(text)) {
        if (line.rfind("ATOM", 0) != 0 && line.rfind("HETATM", 0) != 0) continue;
        atoms.push_back({std::stof(line.substr(30, 8)), std::stof(line.substr(38, 8)), std::stof(line.substr(46, 8))});
    }
    return atoms;
}

// Distance from a seed's surface point to the nearest atom, in float as the
// interface step measures it.
float nearestAtom(const LabelledSeedOf<float>& s, const std::vector<Position>& atoms) {
    float best = 1e30f;
    for (const Position& a : atoms) {
        const float dx = s.surfacePosition[0] - a[0], dy = s.surfacePosition[1] - a[1], dz = s.surfacePosition[2] - a[2];
        best = std::min(best, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    return best;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The count in the header is the number of blocks; every seed has 72 shape
// invariants at order 15 and split potential and hydrogen-bond blocks; the
// distances between seeds form a symmetric table with zeros on the diagonal.
void expectSeedFileStructure(const LabelledSeedFileOf<float>& file) {
    ASSERT_EQ(static_cast<size_t>(file.header.seedCount), file.seeds.size());
    ASSERT_FALSE(file.seeds.empty());
    EXPECT_EQ(file.header.gridCounts, (std::array<int, 3>{97, 97, 97}));
    EXPECT_EQ(file.header.spacing, (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(file.header.centre, (std::array<float, 3>{17.998f, 17.789f, 20.455f}));
    const size_t n = file.seeds.size();
    for (size_t i = 0; i < n; ++i) {
        const LabelledSeedOf<float>& s = file.seeds[i];
        std::vector<std::pair<int, size_t>> blocks;
        for (int slot = 0; slot < 8; ++slot) {
            if (s.invs[static_cast<size_t>(slot)]) blocks.emplace_back(slot, s.invs[static_cast<size_t>(slot)]->size());
        }
        EXPECT_EQ(blocks, (std::vector<std::pair<int, size_t>>{{0, 72}, {3, 144}, {5, 144}})) << i;
        ASSERT_EQ(s.distances.size(), n) << i;
        EXPECT_EQ(s.distances[i], 0.0f) << i;
        for (size_t j = 0; j < n; ++j) {
            if (s.distances[j] != file.seeds[j].distances.at(i)) {
                ADD_FAILURE() << "distance " << i << " -> " << j << " is " << s.distances[j] << ", back "
                              << file.seeds[j].distances.at(i);
            }
            if (j != i && !(s.distances[j] > 0.0f)) ADD_FAILURE() << "distance " << i << " -> " << j << " is " << s.distances[j];
        }
        EXPECT_EQ(s.properties[0], 1.0) << i;
        EXPECT_TRUE(s.properties[3] == 1.0 || s.properties[3] == -1.0 || s.properties[3] == 0.0) << i;
        EXPECT_EQ(s.visHist.size(), 10u) << i;
    }
}

// Runs on the example's gzipped maps as they are in the repository.
class DmsoExample : public ::testing::Test {
protected:
    static ProgramRun run(const ScratchDir& dir, const std::vector<std::string>& more) {
        std::vector<std::string> args = {"-s", exampleMap("protein_smol.dx"), "-d", exampleMap("protein_pot.dx"),
                                         "-mol2", kMol2, "-o", "run"};
        args.insert(args.end(), more.begin(), more.end());
        return runSeeddesc(dir, args);
    }

    // A run with a ligand: the pocket is extracted, the plain variant of the
    // seed file is written and "I am ok here" ends the output; every seed lies
    // closer than `cutoffA` to an atom of `ligandText`.
    static LabelledSeedFileOf<float> checkLigandRun(const ScratchDir& dir, const ProgramRun& r, const std::string& ligandText,
                                           float cutoffA) {
        EXPECT_EQ(r.status, 0) << r.out;
        const std::vector<std::string> lines = linesOf(r.out);
        EXPECT_TRUE(hasLine(lines, "extract pocket region ")) << r.out;
        EXPECT_FALSE(lines.empty() || lines.back() != "I am ok here") << r.out;
        const LabelledSeedFileOf<float> file = readLabelledSeedFile<float>(dir.file("run.seed"));
        expectSeedFileStructure(file);
        const std::vector<Position> atoms = pdbPositions(ligandText);
        for (size_t i = 0; i < file.seeds.size(); ++i) {
            EXPECT_FALSE(file.seeds[i].hasCloseLists) << i;
            EXPECT_LT(nearestAtom(file.seeds[i], atoms), cutoffA + 1e-3f) << i;
        }
        return file;
    }
};

// The number of lines after `line` that hold a PDB record.
long recordsAfter(const std::vector<std::string>& lines, const std::string& line) {
    auto at = std::find(lines.begin(), lines.end(), line);
    if (at == lines.end()) return -1;
    long n = 0;
    while (++at != lines.end() && (at->rfind("HETATM", 0) == 0 || at->rfind("ATOM", 0) == 0)) ++n;
    return n;
}

}  // namespace

TEST_F(DmsoExample, WholeSurfaceRunDescribesEverySeedOfTheMainSurfacePiece) {
    ScratchDir dir;
    const ProgramRun r = run(dir, {});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> lines = linesOf(r.out);
    const LabelledSeedFileOf<float> file = readLabelledSeedFile<float>(dir.file("run.seed"));
    expectSeedFileStructure(file);

    // The selection's result, less the seeds of the separate cavity surfaces.
    long selected = -1, dropped = 0, before = 0;
    for (const std::string& line : lines) {
        std::sscanf(line.c_str(), "REDUCE SEED SIZE FROM: %*d  TO: %ld", &selected);
        if (std::sscanf(line.c_str(), "DROP %ld OF %ld SEEDS: not on the surface piece that holds most seeds", &dropped,
                        &before) == 2) {
            EXPECT_EQ(line, "DROP " + std::to_string(dropped) + " OF " + std::to_string(before) +
                                " SEEDS: not on the surface piece that holds most seeds");
            EXPECT_EQ(before, selected);
        }
    }
    EXPECT_GT(dropped, 0) << "the example's cavity carries seeds";
    EXPECT_EQ(file.header.seedCount, selected - dropped);
    EXPECT_TRUE(hasLine(lines, "SEED PARA: 97 97 97 0.5 0.5 0.5 17.998 17.789 20.455"));
    EXPECT_EQ(lines.back(), "PRINTING SEEDS");
    EXPECT_TRUE(dxFilesIn(dir).empty());

    // Close atoms and residues are atoms and substructures of the MOL2 file.
    const Mol2Ids ids = mol2Ids(kMol2);
    ASSERT_EQ(ids.serials.size(), 1663u);
    size_t listed = 0;
    for (size_t i = 0; i < file.seeds.size(); ++i) {
        const LabelledSeedOf<float>& s = file.seeds[i];
        EXPECT_TRUE(s.hasCloseLists) << i;
        const std::vector<int> serials = closeSerials(s);
        for (int serial : serials) EXPECT_TRUE(ids.serials.count(serial)) << "seed " << i << " atom " << serial;
        for (int residue : closeResidueNumbers(s)) {
            EXPECT_TRUE(ids.residues.count(residue)) << "seed " << i << " residue " << residue;
        }
        EXPECT_EQ(std::set<int>(serials.begin(), serials.end()).size(), serials.size()) << i;
        listed += serials.empty() ? 0 : 1;
    }
    EXPECT_GT(listed, file.seeds.size() / 2);

    // The lists name each atom and residue as the MOL2 file does, with a
    // blank chain: the file is text throughout.
    const std::string text = readText(dir.file("run.seed"));
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_TRUE(std::regex_search(text, std::regex("\ncAtom: [1-9]\\d*\n  \\d+ [A-Z]{3} \\d+ [A-Z]")));
    EXPECT_TRUE(std::regex_search(text, std::regex("\ncRes: [1-9]\\d*\n  \\d+ [A-Z]{3}\n")));
}

TEST_F(DmsoExample, LigandRunsKeepTheSeedsWithinFiveOfTheLigand) {
    struct Variant {
        std::string option;  // besides -l
        std::string step;    // the line of the ligand-based seed step
        std::string after;   // a line followed by `records` PDB records
        long records;
    };
    const Variant variants[] = {
        // More than 8 HETATM records: three view points, printed as records.
        {"", "START find interface ", "extract pocket region ", 3},
        // The centre alone: no view point is printed.
        {"-lsc", "START find interface ", "extract pocket region ", 0},
        // The ligand's 10 records after the step's line.
        {"-lsel", "START find seed closest to ligand atoms", "START find seed closest to ligand atoms", 10},
    };
    const std::vector<std::string> steps = {"START find interface ", "START find seed closest to ligand atoms"};
    for (const Variant& v : variants) {
        SCOPED_TRACE("-l " + v.option);
        ScratchDir dir;
        std::vector<std::string> args = {"-l", kLigand};
        if (!v.option.empty()) args.push_back(v.option);
        const ProgramRun r = run(dir, args);
        checkLigandRun(dir, r, readText(kLigand), 5.0f);
        const std::vector<std::string> lines = linesOf(r.out);
        for (const std::string& step : steps) EXPECT_EQ(hasLine(lines, step), step == v.step) << step;
        EXPECT_EQ(recordsAfter(lines, v.after), v.records);
        EXPECT_FALSE(std::filesystem::exists(dir.file(".temp.pdb")));
    }
}

TEST_F(DmsoExample, PocketSizeRunTakesItsRadiusFromTheCompactedPocket) {
    ScratchDir dir;
    const ProgramRun r = run(dir, {"-l", kLigand, "-lcs", "-dx"});
    ASSERT_EQ(r.status, 0) << r.out;
    // The pocket size is the smallest edge of the written pocket grid.
    VolumeDX pocket;
    pocket.readDX(dir.file("run_poc.dx"));
    const float size = std::min({static_cast<float>(pocket.geometry.counts[0]) * pocket.geometry.spacing[0],
                                 static_cast<float>(pocket.geometry.counts[1]) * pocket.geometry.spacing[1],
                                 static_cast<float>(pocket.geometry.counts[2]) * pocket.geometry.spacing[2]});
    const float radius = pocketSizeRadius(size);
    std::ostringstream line;
    line << "TEST: Prad " << radius << " maxPR " << size;
    const std::vector<std::string> lines = linesOf(r.out);
    EXPECT_TRUE(hasLine(lines, line.str())) << line.str() << "\n" << r.out;
    EXPECT_FALSE(hasLine(lines, "START find interface "));
    EXPECT_EQ(dxFilesIn(dir), (std::set<std::string>{"run_ep.dx", "run_hb.dx", "run_poc.dx", "run_seed.dx",
                                                     "run_su.dx", "run_vi.dx"}));
    checkLigandRun(dir, r, readText(kLigand), radius);
}

TEST_F(DmsoExample, ALigandOfThreeAtomsReachesTheSeedsWithinEightAndAHalf) {
    ScratchDir dir;
    const std::vector<std::string> dmso = linesOf(readText(kLigand));
    const std::string three = dmso[0] + "\n" + dmso[1] + "\n" + dmso[2] + "\n";
    const std::string ligand = dir.write("three.pdb", three);
    const ProgramRun r = run(dir, {"-l", ligand});
    const LabelledSeedFileOf<float> file = checkLigandRun(dir, r, three, 8.5f);
    const std::vector<std::string> lines = linesOf(r.out);
    EXPECT_FALSE(hasLine(lines, "START find interface "));
    EXPECT_FALSE(hasLine(lines, "START find seed closest to ligand atoms"));
    // Seeds beyond the usual 5 A show that the wider cutoff was used.
    const std::vector<Position> atoms = pdbPositions(three);
    const long beyondFive = std::count_if(file.seeds.begin(), file.seeds.end(),
                                          [&](const LabelledSeedOf<float>& s) { return nearestAtom(s, atoms) > 5.0f + 1e-3f; });
    EXPECT_GT(beyondFive, 0);
}

TEST_F(DmsoExample, RunsOnTwoOrThreeThreadsWriteTheSameFilesAsOnOne) {
    // The pocket with every grid written, on two and on three threads (an
    // odd split of every loop), and the whole surface, whose atom mapping,
    // distances and descriptors cover many more points and seeds.
    struct Case {
        std::vector<std::string> more;
        std::vector<std::string> threads;
    };
    const Case cases[] = {{{"-l", kLigand, "-vis", "-dx"}, {"2", "3"}}, {{"-vis"}, {"2"}}};
    for (const Case& c : cases) {
        ScratchDir one;
        std::vector<std::string> single = c.more;
        single.insert(single.end(), {"-j", "1"});
        const ProgramRun r1 = run(one, single);
        ASSERT_EQ(r1.status, 0) << r1.out;
        const std::set<std::string> dx = dxFilesIn(one);
        for (const std::string& threads : c.threads) {
            ScratchDir many;
            std::vector<std::string> parallel = c.more;
            parallel.insert(parallel.end(), {"-j", threads});
            const ProgramRun r2 = run(many, parallel);
            ASSERT_EQ(r2.status, 0) << r2.out;
            EXPECT_EQ(r1.out, r2.out) << "-j " << threads;
            ASSERT_EQ(dx, dxFilesIn(many));
            for (const std::string& name : dx) {
                EXPECT_TRUE(readText(one.file(name)) == readText(many.file(name))) << name << ", -j " << threads;
            }
            EXPECT_TRUE(readText(one.file("run.seed")) == readText(many.file("run.seed"))) << "-j " << threads;
        }
    }
}

TEST_F(DmsoExample, APocketSearchThatFailsBesideTheMapsTellsItsStepsInOrder) {
    // The ligand moved 500 A along x faces no surface. The pocket search's
    // lines are held back on every thread count: they must still follow the
    // visibility's report and precede the failure, as on one thread.
    std::string far;
    for (const std::string& line : linesOf(readText(kLigand))) {
        if (line.rfind("HETATM", 0) == 0 || line.rfind("ATOM", 0) == 0) {
            char x[16];
            std::snprintf(x, sizeof x, "%8.3f", std::stod(line.substr(30, 8)) + 500.0);
            far += line.substr(0, 30) + x + line.substr(38) + "\n";
        } else {
            far += line + "\n";
        }
    }
    ScratchDir one, two;
    const std::string ligand = one.write("far.pdb", far);
    const ProgramRun r1 = run(one, {"-l", ligand, "-vis", "-j", "1"});
    const ProgramRun r2 = run(two, {"-l", ligand, "-vis", "-j", "2"});
    EXPECT_NE(r1.status, 0);
    EXPECT_EQ(r1.status, r2.status);
    EXPECT_EQ(r1.out, r2.out);
    EXPECT_EQ(r1.err, r2.err);
    const std::vector<std::string> lines = linesOf(r1.out + r1.err);
    const auto visibility = std::find_if(lines.begin(), lines.end(),
                                         [](const std::string& l) { return l.rfind("readjusting radius", 0) == 0; });
    const auto pocket = std::find(lines.begin(), lines.end(), "extract pocket region ");
    const auto failure = std::find(lines.begin(), lines.end(), "no pocket surface faces the ligand in " + ligand);
    ASSERT_TRUE(visibility < pocket && pocket < failure && failure != lines.end()) << r1.out << r1.err;
    EXPECT_EQ(recordsAfter(lines, "extract pocket region "), 3);
}
