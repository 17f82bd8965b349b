#include "process_pdb.h"

#include <utility>
#include <vector>

namespace seedtools {

namespace {

struct ElementRow {
    std::vector<const char*> texts;
    int atomicNum;
};

// Tried in order on the MOL2 atom type, by substring: the two-letter symbols
// and ion names come before the one-letter symbols they contain. 101 marks
// transition-metal ions, 102 calcium and sodium ions.
const std::vector<ElementRow>& elementRows() {
    static const std::vector<ElementRow> rows = {
        {{"Cl", "CL"}, 17},
        {{"CA2+", "CA2", "Ca2+"}, 102},
        {{"CO2+"}, 101},
        {{"CU2+", "CU"}, 101},
        {{"ZN2+", "ZN2", "ZN"}, 101},
        {{"NA1+"}, 102},
        {{"FE", "Fe", "FE2+", "Fe2+", "FE3+", "Fe3+", "FE5+", "Fe5+"}, 101},
        {{"Br", "BR"}, 35},
        {{"H"}, 1},
        {{"B"}, 5},
        {{"C"}, 6},
        {{"N"}, 7},
        {{"O"}, 8},
        {{"F"}, 9},
        {{"P"}, 15},
        {{"S"}, 16},
        {{"I"}, 53},
    };
    return rows;
}

enum : int { Hydrogen = 1, Carbon = 6, Nitrogen = 7, Oxygen = 8, Sulfur = 16 };

// Neighbour hybridisations as the pass sees them right now.
struct NeighbourFlags {
    bool sp = false;
    bool sp2 = false;
    int oxygens = 0;
};

NeighbourFlags neighbourFlags(const std::vector<ATOMStruct>& list, const ATOMStruct& atom) {
    NeighbourFlags flags;
    for (int i = 0; i < atom.neiNum; ++i) {
        const ATOMStruct& other = list[static_cast<size_t>(atom.nei[static_cast<size_t>(i)])];
        if (other.hybrid == 1) flags.sp = true;
        if (other.hybrid == 2) flags.sp2 = true;
        if (other.atomicNum == Oxygen) ++flags.oxygens;
    }
    return flags;
}

// 0 leaves the atom's hybridisation as it is.
int carbonHybrid(int n) {
    switch (n) {
        case 1:
        case 2: return 1;
        case 3: return 2;
        case 4: return 3;
        default: return 0;
    }
}

int sulfurHybrid(int n, const NeighbourFlags& f) {
    switch (n) {
        case 1: return f.sp ? 1 : (f.sp2 ? 2 : 3);
        case 2:
        case 3: return f.sp2 ? 2 : 3;
        case 4: return 3;
        default: return 0;
    }
}

int nitrogenHybrid(int n, const NeighbourFlags& f) {
    switch (n) {
        case 1: return 1;
        case 2: return f.sp ? 1 : (f.sp2 ? 2 : 3);
        case 3: return (f.oxygens == 2 || f.sp2) ? 2 : 3;
        case 4: return 3;
        default: return 0;
    }
}

int oxygenHybrid(int n, const NeighbourFlags& f) {
    switch (n) {
        case 1: return f.sp ? 1 : (f.sp2 ? 2 : 3);
        case 2: return f.sp2 ? 2 : 3;
        default: return 0;
    }
}

// Acceptor patterns (atomicNum, hybrid, neiNum); hybrid -1 matches any.
bool isAcceptor(const ATOMStruct& atom) {
    static const int patterns[][3] = {
        {Oxygen, 2, 1},  {Oxygen, 3, 2}, {Oxygen, 2, 2},   {Nitrogen, 3, 2}, {Nitrogen, 2, 2},
        {Oxygen, 3, 1},  {Sulfur, -1, 2}, {Sulfur, 3, 1}, {Nitrogen, 3, 3},
    };
    for (const auto& p : patterns) {
        if (atom.atomicNum == p[0] && (p[1] == -1 || atom.hybrid == p[1]) && atom.neiNum == p[2])
            return true;
    }
    return false;
}

}  // namespace

void ProcessPDB::AssignLigandProperties() {
    AssignElements();
    AssignHybrid();
    AssignDonorAcceptor();
}

int ProcessPDB::AssignElements() {
    if (atoms.empty()) return -1;
    for (ATOMStruct& atom : atoms) {
        for (const ElementRow& row : elementRows()) {
            bool found = false;
            for (const char* text : row.texts)
                if (atom.element.find(text) != std::string::npos) found = true;
            if (found) {
                atom.atomicNum = row.atomicNum;
                break;
            }
        }
    }
    return 1;
}

int ProcessPDB::AssignHybrid() {
    if (atoms.empty()) return -1;
    // One pass per element, in this order and in place: a later pass sees the
    // hybridisations the earlier ones (and earlier atoms of its own) wrote.
    for (const int element : {Carbon, Sulfur, Nitrogen, Oxygen}) {
        for (ATOMStruct& atom : atoms) {
            if (atom.atomicNum != element) continue;
            int hybrid = 0;
            if (element == Carbon) {
                hybrid = carbonHybrid(atom.neiNum);
            } else {
                const NeighbourFlags flags = neighbourFlags(atoms, atom);
                if (element == Sulfur) hybrid = sulfurHybrid(atom.neiNum, flags);
                if (element == Nitrogen) hybrid = nitrogenHybrid(atom.neiNum, flags);
                if (element == Oxygen) hybrid = oxygenHybrid(atom.neiNum, flags);
            }
            if (hybrid != 0) atom.hybrid = hybrid;
        }
    }
    return 1;
}

void ProcessPDB::AssignDonorAcceptor() {
    for (ATOMStruct& atom : atoms) {
        float role = 0.1f;
        if (atom.atomicNum == Hydrogen) {
            // A hydrogen is a donor by the atom it is bonded to first.
            if (atom.neiNum > 0) {
                const int bonded = atoms[static_cast<size_t>(atom.nei[0])].atomicNum;
                if (bonded == Oxygen || bonded == Nitrogen || bonded == Sulfur) role = -1.0f;
            }
        } else if (isAcceptor(atom)) {
            role = 1.0f;
        }
        atom.hbType = role;
    }
}

}  // namespace seedtools
