/*
 * Runs the view command as a separate program and judges it by its exit status, its two output
 * streams and the files it leaves behind. Helpers at the top unpack the seed files, build the
 * command line, parse the pair table and make rotated or shifted copies of the inputs. The tests
 * then compare the table with seedmatch's report, with the written PDB files and PyMOL script, or
 * with a transform known beforehand. The later tests cover refused input, bad command lines, an
 * absent PyMOL and a run that fails part way. Scratch files are shared by name, so an unpacked
 * seed file serves several tests.
 */
#include "process_pdb.h"
#include "view_pdb_files.h"
#include "seedsearch/seedsearch_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace seedtools;

// `seedsearch view` on the FKBP12 pair of the demo: the pockets around DMSO
// (1D7H) and DSS (1D7I) as seeddesc describes them with the demo's options.

namespace {

const std::string kProteinA = std::string(EXAMPLES_DIR) + "/fkbp_1d7h_dmso/protein.pqr";
const std::string kProteinB = std::string(EXAMPLES_DIR) + "/fkbp_1d7i_dss/protein.pqr";

// The gzipped seed file of the test data, unpacked once into the scratch folder.
std::string pocketFile(const std::string& name) {
    // The path lacks the .gz ending, and its existence is the only sign that unpacking was done,
    // so tests may ask for the same file in any order.
    const std::string path = scratch().file(name);
    if (!std::filesystem::exists(path)) {
        // The single quotes keep folders with blanks in their names in one piece for the shell. A
        // non-zero status throws, so a test does not go on with a seed file that gzip could not
        // deliver.
        const std::string command =
            "gzip -dc '" + std::string(TEST_DATA_DIR) + "/seedsearch/" + name + ".gz' > '" + path + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot unpack: " + command);
    }
    return path;
}

// Builds the arguments from the word view onwards, without the program name, so that a test can
// put a PATH setting or a ulimit in front. The text in more goes in unquoted at the end and may
// hold several options; paths inside it must be quoted by the caller.
std::string viewArguments(const std::string& seedsA, const std::string& seedsB, const std::string& proteinA,
                          const std::string& proteinB, const std::string& out, const std::string& more = "") {
    return "view " + shellQuoted(seedsA) + " " + shellQuoted(seedsB) + " --protein-a " + shellQuoted(proteinA) + " --protein-b " +
           shellQuoted(proteinB) + " -o " + shellQuoted(out) + " " + more;
}

// OUT_pairs.tsv: its "# key: value" comment lines and its table.
struct PairTable {
    // Values stay as text under their key, because some are counts, some are lists of numbers and
    // rmsd_A can be "nan".
    std::map<std::string, std::string> comments;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;

    // Looks a column up by its header name, so the tests do not depend on the column order except
    // where they read fields 0 and 1 directly. An unknown name throws instead of giving an index
    // past the row.
    std::size_t column(const std::string& name) const {
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (header[i] == name) return i;
        }
        throw std::runtime_error("no column " + name);
    }
    double number(std::size_t row, const std::string& name) const { return std::stod(rows[row][column(name)]); }
    // Reads a blank-separated list such as the nine rotation entries, stopping at the first word
    // that is no number. A missing key throws from at(), and a short list shows up in the size
    // checks of the caller.
    std::vector<double> numbers(const std::string& key) const {
        std::vector<double> values;
        std::istringstream in(comments.at(key));
        for (double v = 0.0; in >> v;) values.push_back(v);
        return values;
    }
};

// The first line that is not a comment becomes the header and the later ones become rows, so
// comment lines may stand anywhere without shifting the table.
PairTable readPairTable(const std::string& path) {
    PairTable t;
    for (const std::string& line : split(readText(path), '\n')) {
        if (line.rfind("# ", 0) == 0) {
            // For "# pairs: 24" the colon is at 7, so the key is the 5 characters from position 2,
            // "pairs", and the value starts at position 9, "24". A comment without ": " is
            // ignored.
            const std::size_t colon = line.find(": ");
            if (colon != std::string::npos) t.comments[line.substr(2, colon - 2)] = line.substr(colon + 2);
        } else if (t.header.empty()) {
            t.header = split(line, '\t');
        } else {
            // A trailing empty field (no residue near a seed) is kept.
            std::vector<std::string> row = split(line, '\t');
            // Without the added field such a row would be one short of the header, and reading its
            // last column by index would run past its end.
            if (!line.empty() && line.back() == '\t') row.push_back("");
            t.rows.push_back(row);
        }
    }
    return t;
}

// seedmatch's report rows: "r t score G F K L0 L1 L2 H L4 R E".
std::vector<std::vector<double>> seedmatchRows(const std::string& report) {
    // Every line before the SUM line gives one row, so the number of rows is the number of pairs.
    // The row count is compared with the pair table, which is why the summary must not be read as
    // a row.
    std::vector<std::vector<double>> rows;
    for (const std::string& line : split(report, '\n')) {
        if (line.rfind("SUM", 0) == 0) break;
        std::istringstream in(line);
        std::vector<double> row;
        for (double v = 0.0; in >> v;) row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

using Matrix = std::array<std::array<double, 3>, 3>;

// Rotation by `angle` about the unit axis (Rodrigues' formula).
Matrix turnAbout(std::array<double, 3> axis, double angle) {
    // The axis must have length 1, otherwise the result is no rotation and its transpose no longer
    // undoes it. An angle of 0 gives c = 1, s = 0 and t = 0, the identity, which tests use for a
    // pure shift.
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    const double x = axis[0], y = axis[1], z = axis[2];
    return {{{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
             {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
             {t * x * z - s * y, t * y * z + s * x, t * z * z + c}}};
}

// Rotates first and shifts afterwards. The order matters to the test that recovers the turn, since
// the inverse has to take the shift off before turning back.
std::array<double, 3> apply(const Matrix& r, const std::array<double, 3>& shift, double x, double y, double z) {
    std::array<double, 3> p;
    for (int i = 0; i < 3; ++i) p[i] = r[i][0] * x + r[i][1] * y + r[i][2] * z + shift[i];
    return p;
}

// The labelled seed file with every position (EXYZ and XYZ lines) turned,
// written with every digit.
std::string turnSeedFile(const std::string& text, const Matrix& r, const std::array<double, 3>& shift) {
    // Labels are compared with their ": " included, so only whole labels match. All other lines,
    // the descriptors among them, are copied as they stand: a turned seed keeps its description
    // and should pair with its original.
    std::string turned;
    for (const std::string& line : split(text, '\n')) {
        const std::size_t colon = line.find(": ");
        const std::string label = colon == std::string::npos ? "" : line.substr(0, colon + 2);
        if (label != "EXYZ: " && label != "XYZ: ") {
            turned += line + '\n';
            continue;
        }
        double x = 0, y = 0, z = 0;
        std::istringstream(line.substr(label.size())) >> x >> y >> z;
        const auto p = apply(r, shift, x, y, z);
        char buffer[128];
        // 17 significant digits bring a double back exactly, so the seeds add no rounding to the
        // recovered transform.
        std::snprintf(buffer, sizeof buffer, "%s%.17g %.17g %.17g\n", label.c_str(), p[0], p[1], p[2]);
        turned += buffer;
    }
    return turned;
}

// The blank-separated PQR file with every atom turned, written with 6
// decimals so that the copy is as exact as the readers' float coordinates.
std::string turnPqrFile(const std::string& text, const Matrix& r, const std::array<double, 3>& shift) {
    std::string turned;
    for (const std::string& line : split(text, '\n')) {
        // Only atom records are carried over; remarks and END lines are dropped from the copy.
        if (line.rfind("ATOM", 0) != 0 && line.rfind("HETATM", 0) != 0) continue;
        // The fields are split at blanks and include no chain. A chain name before the residue
        // number would stop the reading there and leave the coordinates at 0. The ligand's PDB
        // file goes through here too, with the two fields after its coordinates passed on as text.
        std::istringstream in(line);
        std::string record, name, residue, charge, radius;
        int serial = 0, number = 0;
        double x = 0, y = 0, z = 0;
        in >> record >> serial >> name >> residue >> number >> x >> y >> z >> charge >> radius;
        const auto p = apply(r, shift, x, y, z);
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "%s %d %s %s %d %.6f %.6f %.6f %s %s\n", record.c_str(), serial,
                      name.c_str(), residue.c_str(), number, p[0], p[1], p[2], charge.c_str(), radius.c_str());
        turned += buffer;
    }
    return turned;
}

// The files written with or without a picture. The pair table must stay first, because the last
// test reads it back as entry 0. The picture and the moved ligand are left out, as they depend on
// the options and the input.
std::vector<std::string> outputFiles(const std::string& out) {
    return {out + "_pairs.tsv", out + "_superposed.pdb", out + "_seeds.pdb", out + ".pml"};
}

}  // namespace

// Uses seedmatch as the reference: both programs get the same two seed files, and the pairs must
// agree in number, order and every part of the score.
TEST(SeedsearchView, PairsAreSeedmatchsPairs) {
    const std::string a = pocketFile("fkbp_dmso_pocket.seed");
    const std::string b = pocketFile("fkbp_dss_pocket.seed");
    // The demo's numbers, seedsearch's default threshold, other weights, and a
    // threshold no pair reaches.
    const char* const settings[][2] = {
        {"1 1 1 1", "--weights 1 1 1 --threshold 1"},
        {"1 1 1 2", ""},
        {"0.5 1.5 3 1.2", "--weights 0.5 1.5 3 --threshold 1.2"},
        {"1 1 1 0.05", "--threshold 0.05 --weights 1 1 1"},
    };
    // The first text is seedmatch's three weights and threshold, the second the same choice as
    // view options. The row with no options therefore also pins view's defaults at weights 1 1 1
    // and threshold 2.
    for (const auto& [numbers, options] : settings) {
        // All settings write to the same name, so each run also has to replace the set of the run
        // before it.
        const std::string out = scratch().file("pairs");
        const ProgramRun view = run(viewArguments(a, b, kProteinA, kProteinB, out, std::string(options) + " --no-picture"));
        ASSERT_EQ(view.status, 0) << view.err;
        const ProgramRun report = run(shellQuoted(a) + " " + shellQuoted(b) + " " + numbers, SEEDMATCH_EXE);
        ASSERT_EQ(report.status, 0) << report.out;

        const PairTable t = readPairTable(out + "_pairs.tsv");
        const std::vector<std::vector<double>> expected = seedmatchRows(report.out);
        ASSERT_EQ(t.rows.size(), expected.size()) << numbers;
        EXPECT_EQ(t.comments.at("pairs"), std::to_string(expected.size()));
        // The report prints 3 decimals.
        const char* const parts[] = {"score", "descriptor_distance", "histogram_distance", "weighted_sum", "shape",
                                     "potential", "visibility", "hbond_counts", "hydrophobicity", "aromatic_count",
                                     "distance_A"};
        // The first two report columns are the seed numbers, so part k stands in column k + 2:
        // score in column 2 and distance_A, with k = 10, in column 12, the last of the 13.
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(t.rows[i][0], std::to_string(static_cast<int>(expected[i][0]))) << numbers << " row " << i;
            EXPECT_EQ(t.rows[i][1], std::to_string(static_cast<int>(expected[i][1]))) << numbers << " row " << i;
            for (std::size_t k = 0; k < std::size(parts); ++k) {
                // Rounding to 3 decimals moves a value by at most 0.0005; the extra 1e-9 covers
                // the binary form of the numbers.
                EXPECT_NEAR(t.number(i, parts[k]), expected[i][k + 2], 0.0005 + 1e-9) << numbers << " " << parts[k];
            }
            // Both sides come from the pair table, so this holds only if the table is written with
            // far more digits than the report.
            EXPECT_NEAR(t.number(i, "score"), t.number(i, "weighted_sum") + t.number(i, "surface_term"), 1e-12);
        }
        // With no pairs there is nothing to superpose, yet the run succeeds and writes its files,
        // with nan in place of a deviation.
        if (expected.empty()) {
            EXPECT_EQ(t.comments.at("rmsd_A"), "nan");
        }
    }
}

TEST(SeedsearchView, ListsThePocketResiduesAndMarksUnmatchedSeeds) {
    const std::string out = scratch().file("fkbp");
    const ProgramRun view = run(viewArguments(pocketFile("fkbp_dmso_pocket.seed"), pocketFile("fkbp_dss_pocket.seed"),
                                              kProteinA, kProteinB, out, "--threshold 1 --no-picture"));
    ASSERT_EQ(view.status, 0) << view.err;
    EXPECT_NE(view.out.find("24 pairs of 24 and 31 seeds"), std::string::npos) << view.out;
    const PairTable t = readPairTable(out + "_pairs.tsv");
    ASSERT_EQ(t.rows.size(), 24u);

    // FKBP12's binding site, as every structure of it shows: the PQR file has
    // no chain column.
    std::set<std::string> lining;
    // Labels read chain:residue:number, with "-" for the absent chain. Collecting them in a set
    // merges residues that lie near several seeds.
    for (const auto& row : t.rows) {
        for (const std::string& label : split(row[t.column("residues_a")], ',')) lining.insert(label);
    }
    for (const char* residue : {"-:TYR:26", "-:PHE:36", "-:ASP:37", "-:PHE:46", "-:VAL:55", "-:ILE:56", "-:TRP:59",
                                "-:TYR:82", "-:PHE:99"}) {
        EXPECT_EQ(lining.count(residue), 1u) << residue;
    }

    // The seeds: one record per seed, the pair score as B-factor, unmatched
    // seeds at occupancy 0 and B-factor 0.
    ProcessPDB seeds;
    seeds.ReadPDB(out + "_seeds.pdb");
    ASSERT_EQ(seeds.hetatms.size(), 24u + 31u);
    // Keyed by chain and seed number, since the numbering starts at 0 in both pockets and seed 3
    // of A is not seed 3 of B.
    std::map<std::pair<char, int>, double> scoreOf;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        scoreOf[{'A', std::stoi(t.rows[i][0])}] = t.number(i, "score");
        scoreOf[{'B', std::stoi(t.rows[i][1])}] = t.number(i, "score");
    }
    int unmatched = 0;
    for (std::size_t k = 0; k < seeds.hetatms.size(); ++k) {
        const ATOMStruct& seed = seeds.hetatms[k];
        // The records hold the 24 seeds of A first and then the 31 of B, so record 24 is seed 0 of
        // B and record 54 is seed 30.
        const char chain = k < 24 ? 'A' : 'B';
        EXPECT_EQ(seed.chainID, chain);
        EXPECT_EQ(seed.resSeq, static_cast<int>(k < 24 ? k : k - 24));
        const auto found = scoreOf.find({chain, seed.resSeq});
        if (found == scoreOf.end()) {
            ++unmatched;
            EXPECT_EQ(seed.occupancy, 0.0f);
            EXPECT_EQ(seed.tempFactor, 0.0f);
        } else {
            EXPECT_EQ(seed.occupancy, 1.0f);
            // The B-factor column has 2 decimals, so it may differ from the score by 0.005, plus a
            // little for the float it is read into.
            EXPECT_NEAR(seed.tempFactor, found->second, 0.005 + 1e-6);
        }
    }
    // All 24 seeds of A are paired, each with a different seed of B, so the 7 unmatched ones are
    // all in B.
    EXPECT_EQ(unmatched, 31 - 24);

    // The script draws each pair and loads what was written.
    const std::string script = readText(out + ".pml");
    std::size_t lines = 0;
    // The search starts one character past the last hit, so each command is counted once. The
    // leading newline restricts the count to commands at the start of a line.
    for (std::size_t at = 0; (at = script.find("\ndistance pairs, ", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 24u);
    // The quote directly before the name shows that the script loads its files without a folder,
    // so the set can be moved as a whole. The ray and png commands below are written even under
    // --no-picture, which only keeps the program from rendering.
    EXPECT_NE(script.find("/cmd.load(\"fkbp_superposed.pdb\", \"protein_b\", format=\"pdb\")"), std::string::npos);
    EXPECT_NE(script.find("ray 1000, 750\n/cmd.png(\"fkbp.png\")"), std::string::npos);
}

TEST(SeedsearchView, TakesChainNamesFromTheStructureTheProteinWasMadeFrom) {
    // The structure protein A was made from: its heavy atoms only (the
    // hydrogens were added by the preparation), residues below 50 in chain X,
    // the others in chain Y.
    ProcessPDB source;
    source.ReadPQR(kProteinA);
    std::vector<ATOMStruct> heavy;
    for (ATOMStruct atom : source.atoms) {
        // The protein still has its hydrogens while this source has none, so the chain names must
        // be found although many protein atoms have no counterpart.
        if (atom.atmName[0] == 'H') continue;
        // The border at 50 cuts through the pocket: PHE 46 must come out in chain X and VAL 55 in
        // chain Y, so one chain name for the whole protein would fail.
        atom.chainID = atom.resSeq < 50 ? 'X' : 'Y';
        heavy.push_back(atom);
    }
    std::ostringstream text;
    // Chains are found by position, so the default transform has to leave the atoms where they
    // are.
    writeMovedProtein(heavy, RigidTransform{}, text);
    // The same structure as mmCIF, the form the wwPDB distributes.
    std::string cif = "data_source\nloop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.auth_atom_id\n"
                      "_atom_site.auth_comp_id\n_atom_site.auth_asym_id\n_atom_site.auth_seq_id\n"
                      "_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n";
    for (const ATOMStruct& atom : heavy) {
        char line[160];
        // The nine values must follow the order of the _atom_site names above, as an mmCIF loop
        // assigns its values to columns by position alone.
        std::snprintf(line, sizeof line, "ATOM %d \"%s\" %s %c %d %.3f %.3f %.3f\n", atom.serial, atom.atmName.c_str(),
                      atom.resName.c_str(), atom.chainID, atom.resSeq, atom.x, atom.y, atom.z);
        cif += line;
    }
    const std::string a = pocketFile("fkbp_dmso_pocket.seed");
    const std::string b = pocketFile("fkbp_dss_pocket.seed");
    // Declared outside the loop to gather protein B's labels from both runs. The option names a
    // source for A only, so B must keep "-" each time.
    std::set<std::string> liningB;
    // Both forms hold the same atoms and chains and must give the same labels; the trace names the
    // form that failed.
    for (const std::string& chains : {scratch().write("source.pdb", text.str()), scratch().write("source.cif", cif)}) {
        SCOPED_TRACE(chains);
        const std::string out = scratch().file("chains");
        const ProgramRun view =
            run(viewArguments(a, b, kProteinA, kProteinB, out, "--no-picture --chains-a " + shellQuoted(chains)));
        ASSERT_EQ(view.status, 0) << view.err;
        const PairTable t = readPairTable(out + "_pairs.tsv");
        std::set<std::string> liningA;
        for (const auto& row : t.rows) {
            for (const std::string& label : split(row[t.column("residues_a")], ',')) liningA.insert(label);
            for (const std::string& label : split(row[t.column("residues_b")], ',')) liningB.insert(label);
        }
        for (const char* residue :
             {"X:TYR:26", "X:PHE:36", "X:ASP:37", "X:PHE:46", "Y:VAL:55", "Y:TRP:59", "Y:PHE:99"}) {
            EXPECT_EQ(liningA.count(residue), 1u) << residue;
        }
    }
    for (const std::string& label : liningB) EXPECT_EQ(label.substr(0, 2), "-:") << label;

    // A structure where no atom of the protein lies is refused.
    const std::string far = scratch().write(
        "far_source.pqr", turnPqrFile(readText(kProteinA), turnAbout({0.0, 0.0, 1.0}, 0.0), {100.0, 0.0, 0.0}));
    const ProgramRun refused =
        run(viewArguments(a, b, kProteinA, kProteinB, scratch().file("refused_chains"),
                          "--no-picture --chains-a " + shellQuoted(far)));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("chain file " + far + " has no atom where an atom of protein file " + kProteinA +
                               " lies"),
              std::string::npos)
        << refused.err;
}

TEST(SeedsearchView, PocketOnItsTurnedCopyRecoversTheTurn) {
    // The squares 1/9 + 4/9 + 4/9 add up to 1, so this is a unit axis, and it lies along no
    // coordinate axis, so every matrix entry takes part.
    const Matrix turn = turnAbout({1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0}, 0.7);
    const std::array<double, 3> shift = {30.0, -12.0, 5.0};
    const std::string a = pocketFile("fkbp_dmso_pocket.seed");
    const std::string turnedSeeds = scratch().write("turned.seed", turnSeedFile(readText(a), turn, shift));
    const std::string turnedProtein = scratch().write("turned.pqr", turnPqrFile(readText(kProteinA), turn, shift));
    const std::string ligandA = std::string(EXAMPLES_DIR) + "/fkbp_1d7h_dmso/ligand.pdb";
    const std::string turnedLigand = scratch().write("turned_ligand.pqr", turnPqrFile(readText(ligandA), turn, shift));
    const std::string out = scratch().file("turned");
    const ProgramRun view = run(viewArguments(a, turnedSeeds, kProteinA, turnedProtein, out,
                                              "--no-picture --ligand-b " + shellQuoted(turnedLigand)));
    ASSERT_EQ(view.status, 0) << view.err;
    // Ligand A is the one beside protein A, ligand B is moved with protein B
    // and lands on the ligand it was turned from.
    const std::string script = readText(out + ".pml");
    EXPECT_NE(script.find("fkbp_1d7h_dmso/ligand.pdb\", \"ligand_a\")\n"), std::string::npos) << script;
    EXPECT_NE(script.find("/cmd.load(\"turned_ligand_b.pdb\", \"ligand_b\", format=\"pdb\")"), std::string::npos);
    ProcessPDB ligand, movedLigand;
    ligand.ReadPDB(ligandA);
    movedLigand.ReadPDB(out + "_ligand_b.pdb");
    // The moved ligand may come back as ATOM or HETATM records, so both lists are counted, and the
    // loop below reads them one after the other as a single sequence.
    ASSERT_EQ(movedLigand.atoms.size() + movedLigand.hetatms.size(), ligand.hetatms.size());
    for (std::size_t i = 0; i < ligand.hetatms.size(); ++i) {
        const ATOMStruct& p = ligand.hetatms[i];
        const ATOMStruct& q = i < movedLigand.atoms.size() ? movedLigand.atoms[i] : movedLigand.hetatms[i - movedLigand.atoms.size()];
        EXPECT_NEAR(q.x, p.x, 1e-3);
        EXPECT_NEAR(q.y, p.y, 1e-3);
        EXPECT_NEAR(q.z, p.z, 1e-3);
    }

    const PairTable t = readPairTable(out + "_pairs.tsv");
    ASSERT_EQ(t.rows.size(), 24u);
    // A turned seed has the descriptors of its original, so each seed must pair with the one of
    // its own number.
    for (const auto& row : t.rows) EXPECT_EQ(row[0], row[1]);
    EXPECT_LT(std::stod(t.comments.at("rmsd_A")), 1e-3);
    EXPECT_EQ(t.comments.at("pairs_within_2A"), "24");
    // The transform found undoes the turn: rotation = turn^T, translation =
    // -turn^T shift.
    const std::vector<double> rotation = t.numbers("rotation");
    const std::vector<double> translation = t.numbers("translation");
    ASSERT_EQ(rotation.size(), 9u);
    ASSERT_EQ(translation.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        double back = 0.0;
        for (int j = 0; j < 3; ++j) {
            // The nine numbers are stored row by row, so row i, column j is entry 3i + j. The
            // swapped indices on turn take its transpose: entry 2 (i = 0, j = 2) is compared with
            // turn[2][0].
            EXPECT_NEAR(rotation[static_cast<std::size_t>(3 * i + j)], turn[j][i], 1e-9) << i << j;
            back -= turn[j][i] * shift[j];
        }
        EXPECT_NEAR(translation[static_cast<std::size_t>(i)], back, 1e-7) << i;
    }

    // The turned protein lands on the original: the superposed file holds 3
    // decimals, so every coordinate agrees within half a thousandth of an
    // Angstrom, and float coordinates of about 50 A add a few millionths.
    ProcessPDB original, superposed;
    original.ReadPQR(kProteinA);
    superposed.ReadPDB(out + "_superposed.pdb");
    ASSERT_EQ(superposed.atoms.size() + superposed.hetatms.size(), original.atoms.size() + original.hetatms.size());
    // Equal counts in the ATOM list alone let the loop pair the atoms by index; the name check
    // inside it catches a changed order.
    ASSERT_EQ(superposed.atoms.size(), original.atoms.size());
    double worst = 0.0;
    for (std::size_t i = 0; i < original.atoms.size(); ++i) {
        const ATOMStruct& p = original.atoms[i];
        const ATOMStruct& q = superposed.atoms[i];
        EXPECT_EQ(q.atmName, p.atmName);
        // Keeps the largest difference along a single axis, not a distance, because the rounding
        // to 3 decimals applies to each coordinate separately.
        worst = std::max({worst, std::fabs(double(p.x) - q.x), std::fabs(double(p.y) - q.y), std::fabs(double(p.z) - q.z)});
    }
    EXPECT_LE(worst, 0.5e-3 + 2e-5);
}

TEST(SeedsearchView, RefusesInputThatDoesNotBelongAndWritesNothing) {
    const std::string a = pocketFile("fkbp_dmso_pocket.seed");
    const std::string b = pocketFile("fkbp_dss_pocket.seed");
    // Protein B 100 A away: no atom within 10 A of any of its seeds.
    const std::string far = scratch().write(
        "far.pqr", turnPqrFile(readText(kProteinB), turnAbout({0.0, 0.0, 1.0}, 0.0), {100.0, 0.0, 0.0}));
    // Protein B 20 A away: atoms within 10 A of the seeds, but its surface not
    // where they lie.
    const std::string moved = scratch().write(
        "moved.pqr", turnPqrFile(readText(kProteinB), turnAbout({0.0, 0.0, 1.0}, 0.0), {20.0, 0.0, 0.0}));
    const std::string notProtein = scratch().write("protein.xyz", "1\nC 0 0 0\n");
    const std::string empty = scratch().write("empty.pdb", "REMARK nothing\nEND\n");
    const std::string notCif = scratch().write("b.cif", "data_b\n_cell.length_a 10\n");
    struct Case {
        std::string seedsB, proteinB, message;
    };
    // The cases go from a protein in the wrong place to files that cannot be read at all. For the
    // shifted protein, 80 % of 31 seeds is 24.8, so 25 would have to lie near the surface and 4
    // are far too few.
    const Case cases[] = {
        {b, far, "protein file " + far + " has no atom within 10 A of any seed of " + b},
        {b, moved,
         "the surface of protein file " + moved + " carries 4 of the 31 seeds of " + b +
             " (within 3 A of its solvent-accessible surface), fewer than 80 %"},
        {b, notProtein, "protein file " + notProtein + ": the name ends in neither"},
        {b, notCif, notCif + ":1: no atom_site table: not an mmCIF file of atoms"},
        {b, empty, "protein file " + empty + ": holds no atom"},
        {b, scratch().file("missing.pqr"), "protein file " + scratch().file("missing.pqr") + ": cannot be opened"},
        {scratch().file("missing.seed"), kProteinB, scratch().file("missing.seed")},
    };
    for (const Case& c : cases) {
        // One output name serves all cases, so a file left by any of them would also show up in
        // the later ones.
        const std::string out = scratch().file("refused");
        const ProgramRun view = run(viewArguments(a, c.seedsB, kProteinA, c.proteinB, out, "--no-picture"));
        EXPECT_EQ(view.status, 1) << c.message;
        EXPECT_NE(view.err.find(c.message), std::string::npos) << view.err;
        EXPECT_EQ(view.out, "");
        for (const std::string& file : outputFiles(out)) EXPECT_FALSE(std::filesystem::exists(file)) << file;
    }
}

TEST(SeedsearchView, MissingPymolOnlySkipsThePicture) {
    const std::string out = scratch().file("nopymol");
    const std::string emptyFolder = scratch().file("no-programs");
    std::filesystem::create_directories(emptyFolder);
    // Started through env so that PATH can be set for this run alone. PATH then holds just an
    // empty folder, so seedsearch is given by its own path and no pymol can be found.
    const ProgramRun view = run("PATH=" + shellQuoted(emptyFolder) + " " + shellQuoted(SEEDSEARCH_EXE) + " " +
                                    viewArguments(pocketFile("fkbp_dmso_pocket.seed"),
                                                  pocketFile("fkbp_dss_pocket.seed"), kProteinA, kProteinB, out),
                                "/usr/bin/env");
    EXPECT_EQ(view.status, 0) << view.err;
    EXPECT_NE(view.err.find("no pymol on PATH"), std::string::npos) << view.err;
    for (const std::string& file : outputFiles(out)) EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_FALSE(std::filesystem::exists(out + ".png"));
}

TEST(SeedsearchView, RefusesBadCommandLines) {
    // In turn: nothing after view, no -o, one seed file, no protein B, a negative threshold, an
    // unknown option, and -o without its value. Each must fail with a pointer to the help on the
    // error stream and nothing on standard output.
    const char* const cases[] = {"view",
                                 "view site_a.seeds site_a.seeds --protein-a a.pdb --protein-b b.pdb",
                                 "view site_a.seeds --protein-a a.pdb --protein-b b.pdb -o x",
                                 "view site_a.seeds site_a.seeds --protein-a a.pdb -o x",
                                 "view site_a.seeds site_a.seeds --protein-a a.pdb --protein-b b.pdb -o x --threshold -1",
                                 "view site_a.seeds site_a.seeds --protein-a a.pdb --protein-b b.pdb -o x --bogus",
                                 "view site_a.seeds site_a.seeds --protein-a a.pdb --protein-b b.pdb -o"};
    for (const char* arguments : cases) {
        const ProgramRun r = run(arguments);
        EXPECT_EQ(r.status, 1) << arguments;
        EXPECT_EQ(r.out, "") << arguments;
        EXPECT_NE(r.err.find("seedsearch view --help"), std::string::npos) << arguments << ": " << r.err;
    }
    const ProgramRun help = run("view --help");
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 matches only at the very start, so the usage line must come first.
    EXPECT_EQ(help.out.rfind("Usage: seedsearch view A.seed B.seed", 0), 0u);
}

TEST(SeedsearchView, AFailurePartWayLeavesTheEarlierSetWhole) {
    const std::string a = pocketFile("fkbp_dmso_pocket.seed");
    const std::string b = pocketFile("fkbp_dss_pocket.seed");
    // A folder of its own, so that the listing below sees only what these runs leave behind.
    const std::string folder = scratch().file("all_or_none");
    std::filesystem::create_directories(folder + "/programs");
    // A PyMOL that fails: the rendering, the last step, goes wrong.
    const std::string failingPymol = scratch().write("all_or_none/programs/pymol", "#!/bin/sh\necho broken\nexit 3\n");
    std::filesystem::permissions(failingPymol, std::filesystem::perms::owner_all);
    const std::string out = folder + "/view";
    // Writes the earlier set with the default threshold. The failing runs use threshold 1, which
    // gives another pair table, so any file they replaced would differ from the saved text.
    const std::string first = run(viewArguments(a, b, kProteinA, kProteinB, out, "--no-picture")).err;
    ASSERT_EQ(first, "");
    std::vector<std::string> before;
    for (const std::string& file : outputFiles(out)) before.push_back(readText(file));

    const struct {
        const char* what;
        std::string command;  // the view again, with another threshold (other files)
    } cases[] = {
        // The pair table fits in 40 KiB, the superposed protein does not.
        {"a file size limit", "ulimit -f 40; " + shellQuoted(SEEDSEARCH_EXE) + " " +
                                  viewArguments(a, b, kProteinA, kProteinB, out, "--no-picture --threshold 1")},
        {"a failed rendering", "PATH=" + shellQuoted(folder + "/programs") + ":$PATH " + shellQuoted(SEEDSEARCH_EXE) +
                                   " " + viewArguments(a, b, kProteinA, kProteinB, out, "--threshold 1")},
    };
    for (const auto& c : cases) {
        const ProgramRun again = runCommand(c.command);
        EXPECT_EQ(again.status, 1) << c.what << ": " << again.err;
        const std::vector<std::string> files = outputFiles(out);
        for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(readText(files[i]), before[i]) << c.what << ": " << files[i];
        EXPECT_FALSE(std::filesystem::exists(out + ".png")) << c.what;
        // The folder may hold only the programs and names starting with view; a name with .part
        // would be an unfinished file that the failed run did not clear away.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "programs" || name.rfind("view", 0) == 0) << c.what << ": left " << name;
            EXPECT_EQ(name.find(".part"), std::string::npos) << c.what << ": left " << name;
        }
    }
    // The same command without the fault replaces the whole set.
    ASSERT_EQ(run(viewArguments(a, b, kProteinA, kProteinB, out, "--no-picture --threshold 1")).status, 0);
    EXPECT_NE(readText(out + "_pairs.tsv"), before[0]);
}
