#include "process_pdb.h"

#include "atom_line_fields.h"
#include "xlogp_arom_type.h"

#include <fstream>
#include <iostream>

namespace seedtools {

namespace {

bool isAromaticType(const std::string& type) {
    for (const char* aromatic : XlogP_arom_type)
        if (type == aromatic) return true;
    return false;
}

// Title, rule and table-header lines of the XLOGP3 output, recognised by
// what they hold in columns 29-34.
bool isMarkerLine(std::string_view marker) {
    return marker == "XLOGP3" || marker == "------" || marker == "bution" || marker == "mino A";
}

}  // namespace

int ProcessPDB::Read_XlogP(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::cout << "Cannot file " << path << " !\n";
        return -1;
    }
    // Atoms the output does not list: no contribution, aromaticity unknown.
    for (ATOMStruct& atom : atoms) {
        atom.xlogp = 0.0f;
        atom.arom = 0.1f;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (isMarkerLine(columnRange(line, 29, 34))) continue;
        const int serial = columnInt(line, 11, 14);
        const std::string type = columnToken(line, 39, 49);
        const float contribution = static_cast<float>(columnReal(line, 52, 57));
        const float aromatic = isAromaticType(type) ? 1.0f : 0.0f;
        for (ATOMStruct& atom : atoms) {
            if (atom.serial != serial) continue;
            atom.xlogp = contribution;
            atom.arom = aromatic;
        }
    }
    return 0;
}

}  // namespace seedtools
