#include "process_pdb.h"

#include "atom_line_fields.h"
#include "fatal_error.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <utility>
#include <vector>

namespace seedtools {

namespace {

// One coordinate column; kept as float, so a value beyond its range would
// become infinite.
bool coordinateColumn(const std::string& line, int first, int last) {
    double value = 0.0;
    return columnFiniteReal(line, first, last, value) && std::fabs(value) <= FLT_MAX;
}

// A coordinate read as 0 from a cut or damaged line would put the atom
// somewhere plausible and nobody would notice.
void requireCoordinates(const std::string& path, int lineNumber, const std::string& line) {
    if (coordinateColumn(line, 31, 38) && coordinateColumn(line, 39, 46) && coordinateColumn(line, 47, 54)) {
        return;
    }
    throw FatalError(path + ", line " + std::to_string(lineNumber) +
                         ": the coordinate columns 31-54 are incomplete or not numbers: \"" + line + "\"\n",
                     1);
}

void readPDBColumns(const std::string& line, ATOMStruct& rec) {
    rec.recName = columnToken(line, 1, 6);
    rec.serial = columnInt(line, 7, 11);
    rec.atmName = columnToken(line, 13, 16);
    rec.resName = columnToken(line, 18, 20);
    rec.chainID = columnChar(line, 22);
    rec.resSeq = columnInt(line, 23, 26);
    rec.iCode = columnChar(line, 27);
    rec.x = static_cast<float>(columnReal(line, 31, 38));
    rec.y = static_cast<float>(columnReal(line, 39, 46));
    rec.z = static_cast<float>(columnReal(line, 47, 54));
}

// Records kept by one fixed-column read: their box and coordinate sums.
struct KeptBox {
    // Starts inverted at +-3600 Angstrom, so a record beyond that keeps the
    // bound on its side.
    float min[3] = {3600.0f, 3600.0f, 3600.0f};
    float max[3] = {-3600.0f, -3600.0f, -3600.0f};
    float sum[3] = {0.0f, 0.0f, 0.0f};  // summed in float like the coordinates
    int count = 0;

    void add(const ATOMStruct& rec) {
        const float p[3] = {rec.x, rec.y, rec.z};
        for (int a = 0; a < 3; ++a) {
            sum[a] += p[a];
            if (p[a] > max[a]) max[a] = p[a];
            if (p[a] < min[a]) min[a] = p[a];
        }
        ++count;
    }
};

// Records by x, so that a search by position looks only at the few within
// the tolerance of searchXYZ; among matches the first record wins, as in a
// scan of the records in order. The records must keep their positions while
// the index is in use.
class PositionIndex {
public:
    explicit PositionIndex(std::vector<const ATOMStruct*> records) : records_(std::move(records)), order_(records_.size()) {
        for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
        // Equal x in any order: a search keeps the first position it matches.
        std::sort(order_.begin(), order_.end(),
                  [&](std::size_t a, std::size_t b) { return records_[a]->x < records_[b]->x; });
    }

    // The position of the first record within the tolerance of (x, y, z), or -1.
    long long first(float x, float y, float z) const {
        auto at = std::lower_bound(order_.begin(), order_.end(), x - 0.001f,
                                   [&](std::size_t i, float bound) { return records_[i]->x < bound; });
        std::size_t match = records_.size();
        for (; at != order_.end() && records_[*at]->x <= x + 0.001f; ++at) {
            const ATOMStruct& rec = *records_[*at];
            // Differences in float, compared against the double tolerance.
            if (std::fabs(rec.x - x) < 0.0001 && std::fabs(rec.y - y) < 0.0001 && std::fabs(rec.z - z) < 0.0001) {
                match = std::min(match, *at);
            }
        }
        return match == records_.size() ? -1 : static_cast<long long>(match);
    }

    const ATOMStruct& record(long long position) const { return *records_[static_cast<std::size_t>(position)]; }

private:
    std::vector<const ATOMStruct*> records_;
    std::vector<std::size_t> order_;
};

std::vector<const ATOMStruct*> recordsOf(std::initializer_list<const std::vector<ATOMStruct>*> lists) {
    std::vector<const ATOMStruct*> records;
    for (const std::vector<ATOMStruct>* list : lists) {
        for (const ATOMStruct& rec : *list) records.push_back(&rec);
    }
    return records;
}

// Into a list of more than one record, each record gives its charge and
// radius to the first record at its position, if any; into a shorter list
// the records are appended.
void takeRecords(std::vector<ATOMStruct>& list, std::vector<ATOMStruct> records) {
    if (list.size() <= 1) {
        if (list.empty()) {
            list = std::move(records);
        } else {
            list.insert(list.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
        }
        return;
    }
    // A merge changes only charges and radii, so the positions stay indexed:
    // a record finds its atom without a scan of the whole list.
    const PositionIndex index(recordsOf({&list}));
    for (const ATOMStruct& rec : records) {
        const long long k = index.first(rec.x, rec.y, rec.z);
        if (k == -1) continue;
        ATOMStruct& target = list[static_cast<std::size_t>(k)];
        target.charge = rec.charge;
        target.radius = rec.radius;
    }
}

float distance(float ax, float ay, float az, float bx, float by, float bz) {
    const float dx = ax - bx;
    const float dy = ay - by;
    const float dz = az - bz;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

int ProcessPDB::ReadPDB(const std::string& path) {
    return readFixedColumns(path, "Cannot find ", Columns::PDB);
}

int ProcessPDB::ReadPQR_detail(const std::string& path) {
    return readFixedColumns(path, "Cannot find PQR file: ", Columns::PQR);
}

int ProcessPDB::readFixedColumns(const std::string& path, const char* cannotOpen,
                                 Columns layout) {
    std::ifstream in(path);
    if (!in) {
        std::cout << cannotOpen << path << "\n";
        return -1;
    }
    // Decided once: records of a kind already present (more than one) are
    // updated in place when a new record lands on their position.
    const bool mergeATOM = atoms.size() > 1;
    const bool mergeHETATM = hetatms.size() > 1;
    KeptBox box;
    int models = 0;
    std::string line;
    int lineNumber = 0;
    ATOMStruct rec;
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::string name = columnToken(line, 1, 6);
        if (name.empty()) continue;
        if (name == "MODEL") {
            if (models > 0) break;
            models = 1;
            continue;
        }
        if (name == "TER") {
            // A single-atom residue right before TER is a terminal cap to drop.
            const size_t n = atoms.size();
            if (n >= 4 && atoms[n - 1].resSeq != atoms[n - 2].resSeq) {
                atomTable.erase(atoms[n - 1].serial);
                residueTable.erase(atoms[n - 1].resSeq);
                atoms.pop_back();
            }
            continue;
        }
        const bool isATOM = name == "ATOM";
        if (!isATOM && name != "HETATM") continue;
        requireCoordinates(path, lineNumber, line);

        rec.init();
        rec.altLoc = columnChar(line, 17);
        if (rec.altLoc != ' ' && rec.altLoc != 'A') continue;
        readPDBColumns(line, rec);
        if (layout == Columns::PDB) {
            rec.occupancy = static_cast<float>(columnReal(line, 55, 60));
            rec.tempFactor = static_cast<float>(columnReal(line, 61, 66));
            rec.extra = columnToken(line, 68, 70);
            rec.element = columnToken(line, 77, 78);
            rec.chargeText = columnToken(line, 79, 80);
        } else {
            rec.charge = static_cast<float>(columnReal(line, 55, 62));
            rec.radius = static_cast<float>(columnReal(line, 63, 69));
        }
        box.add(rec);

        std::vector<ATOMStruct>& list = isATOM ? atoms : hetatms;
        const bool merge = isATOM ? mergeATOM : mergeHETATM;
        const int k = merge ? searchXYZ(rec.x, rec.y, rec.z, list) : -1;
        if (k != -1) {
            list[static_cast<size_t>(k)].copyATOMFrom(rec);
            continue;
        }
        list.push_back(rec);
        if (isATOM) {
            atomTable[rec.serial] = rec;
            residueTable[rec.resSeq] = rec;
        }
    }
    if (box.count > 0) {
        for (int a = 0; a < 3; ++a) {
            minXYZ[a] = box.min[a];
            maxXYZ[a] = box.max[a];
            cog[a] = box.sum[a] / static_cast<float>(box.count);
        }
    }
    return 1;
}

namespace {

// After the residue name of a blank-separated PQR line: the chain when there
// is one, the residue number and a glued insertion code, as pdb2pqr writes
// them ("GLY     1", "GLY A   1", "GLY A1000", "GLY A  52B"). A chain that
// is a digit cannot be told from a residue number and is read as one.
bool readResidueNumber(ItemScanner& items, ATOMStruct& rec) {
    if (!items.readInt(rec.resSeq)) {
        if (!items.readChar(rec.chainID) || !items.readInt(rec.resSeq)) return false;
    }
    items.readGluedLetter(rec.iCode);
    return true;
}

}  // namespace

int ProcessPDB::ReadPQR(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::cout << "Cannot open " << path << "\n";
        return -1;
    }
    std::vector<ATOMStruct> atomRecords, hetatmRecords;
    // Growing the list copies it into fresh pages at every step; a record
    // line takes some 70 bytes, so this is enough for most files.
    constexpr std::uintmax_t kRecordBytes = 64;
    std::error_code sizeUnknown;
    const std::uintmax_t bytes = std::filesystem::file_size(path, sizeUnknown);
    if (!sizeUnknown) atomRecords.reserve(static_cast<std::size_t>(bytes / kRecordBytes));
    std::string line;
    int lineNumber = 0;
    ATOMStruct rec;
    while (std::getline(in, line)) {
        ++lineNumber;
        // ATOM and HETATM records; a serial of five digits touches "HETATM"
        // in the PDB layout.
        std::size_t named = 0;
        if (line.compare(0, 6, "HETATM") == 0) {
            named = 6;
        } else if (line.compare(0, 4, "ATOM") == 0 && (line.size() == 4 || line[4] == ' ' || line[4] == '\t')) {
            named = 4;
        } else {
            continue;
        }

        rec.init();
        rec.recName = line.substr(0, named);
        ItemScanner items(std::string_view(line).substr(named));
        // An atom line without its position would sit at the origin and take
        // part in every later stage there.
        if (!(items.readInt(rec.serial) && items.readWord(rec.atmName) &&
              items.readWord(rec.resName) && readResidueNumber(items, rec) && items.readFiniteReal(rec.x) &&
              items.readFiniteReal(rec.y) && items.readFiniteReal(rec.z))) {
            throw FatalError(path + ", line " + std::to_string(lineNumber) +
                                 ": the serial, names, residue number or x, y, z items are missing or not numbers: \"" +
                                 line + "\"\n",
                             1);
        }
        static_cast<void>(items.readReal(rec.charge) && items.readReal(rec.radius));
        (rec.recName == "ATOM" ? atomRecords : hetatmRecords).push_back(rec);
    }
    takePQRRecords(std::move(atomRecords), std::move(hetatmRecords));
    return 0;
}

void ProcessPDB::takePQRRecords(std::vector<ATOMStruct> atomRecords, std::vector<ATOMStruct> hetatmRecords) {
    // ATOM records reach only the ATOM list and HETATM records only the
    // HETATM list, so taking each list whole keeps the file's order in both.
    takeRecords(atoms, std::move(atomRecords));
    takeRecords(hetatms, std::move(hetatmRecords));
}

void ProcessPDB::nameTablesFrom(const ProcessPDB& source) {
    // Among equals the first of the file wins.
    const PositionIndex index(recordsOf({&source.atoms, &source.hetatms}));
    for (const ATOMStruct& atom : atoms) {
        const long long match = index.first(atom.x, atom.y, atom.z);
        if (match < 0) continue;
        const ATOMStruct& named = index.record(match);
        for (ATOMStruct* entry : {&atomTable[atom.serial], &residueTable[atom.resSeq]}) {
            entry->chainID = named.chainID;
            entry->resName = named.resName;
            entry->resSeq = named.resSeq;
        }
    }
}

int ProcessPDB::searchXYZ(float x, float y, float z, const std::vector<ATOMStruct>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        const ATOMStruct& rec = list[i];
        // Differences in float, compared against the double tolerance.
        if (std::fabs(rec.x - x) < 0.0001 && std::fabs(rec.y - y) < 0.0001 &&
            std::fabs(rec.z - z) < 0.0001)
            return static_cast<int>(i);
    }
    return -1;
}

void ProcessPDB::getMin(float& x, float& y, float& z) const {
    x = minXYZ[0];
    y = minXYZ[1];
    z = minXYZ[2];
}

void ProcessPDB::getMax(float& x, float& y, float& z) const {
    x = maxXYZ[0];
    y = maxXYZ[1];
    z = maxXYZ[2];
}

void ProcessPDB::getCOG(float& x, float& y, float& z) const {
    x = cog[0];
    y = cog[1];
    z = cog[2];
}

int ProcessPDB::getMinCenMax(std::vector<float>& vx, std::vector<float>& vy,
                             std::vector<float>& vz) const {
    return getMinCenMax(vx, vy, vz, std::cout);
}

int ProcessPDB::getMinCenMax(std::vector<float>& vx, std::vector<float>& vy, std::vector<float>& vz,
                             std::ostream& log) const {
    if (atoms.size() < 5 && hetatms.size() < 5) {
        log << "atm size under 5\n";
        return 0;
    }
    // A farthest pair needs two records; with a lone ATOM record the
    // HETATM list, which then holds at least five, is used instead.
    const std::vector<ATOMStruct>& list = atoms.size() >= 2 ? atoms : hetatms;
    const size_t n = list.size();

    size_t first = 0;
    size_t second = 1;
    float farthest = -1.0f;
    for (size_t i = 0; i + 1 < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            const float d = distance(list[i].x, list[i].y, list[i].z, list[j].x, list[j].y,
                                     list[j].z);
            if (d > farthest) {
                farthest = d;
                first = i;
                second = j;
            }
        }
    }

    size_t central = 0;
    float nearest = 9999.0f;
    for (size_t k = 0; k < n; ++k) {
        const float d = distance(cog[0], cog[1], cog[2], list[k].x, list[k].y, list[k].z);
        if (d < nearest) {
            nearest = d;
            central = k;
        }
    }

    const ATOMStruct& a = list[first];
    const ATOMStruct& b = list[second];
    const ATOMStruct& c = list[central];
    vx.push_back(a.x);
    vx.push_back(b.x);
    vy.push_back(a.y);
    vy.push_back(b.y);
    vz.push_back(a.z);
    vz.push_back(b.z);
    log << a.pdbLine() << b.pdbLine();
    vx.push_back(c.x);
    vy.push_back(c.y);
    vz.push_back(c.z);
    log << c.pdbLine();
    return static_cast<int>(vx.size());
}

void ProcessPDB::printPDB() const {
    for (const ATOMStruct& rec : atoms) rec.ATOMprint();
    for (const ATOMStruct& rec : hetatms) rec.ATOMprint();
}

}  // namespace seedtools
