#include "process_pdb.h"

#include "atom_line_fields.h"
#include "fatal_error.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <string>

namespace seedtools {

namespace {

// Lines of a file with their 1-based numbers, for messages.
class NumberedLines {
public:
    explicit NumberedLines(std::istream& in) : in_(in) {}

    bool next(std::string& line) {
        if (!std::getline(in_, line)) return false;
        ++number_;
        return true;
    }
    int number() const { return number_; }

private:
    std::istream& in_;
    int number_ = 0;
};

bool contains(const std::string& line, const char* marker) {
    return line.find(marker) != std::string::npos;
}

// The residue name within a substructure name: "GLY1" of substructure 1 is
// GLY; a name that does not end in the substructure id stays whole.
std::string residueName(const std::string& substructure, int id) {
    const std::string number = std::to_string(id);
    if (substructure.size() > number.size() &&
        substructure.compare(substructure.size() - number.size(), number.size(), number) == 0) {
        return substructure.substr(0, substructure.size() - number.size());
    }
    return substructure;
}

}  // namespace

int ProcessPDB::ReadMOL2(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::cout << "Cannot find " << path << "\n";
        return -1;
    }
    NumberedLines lines(in);
    std::string line;
    int atomCount = 0;
    int bondCount = 0;
    for (;;) {
        if (!lines.next(line)) return 0;
        if (contains(line, "@<TRIPOS>MOLECULE")) {
            // The counts line follows the molecule name.
            if (!lines.next(line) || !lines.next(line)) return 0;
            ItemScanner counts(line);
            static_cast<void>(counts.readInt(atomCount) && counts.readInt(bondCount));
        }
        if (contains(line, "@<TRIPOS>ATOM")) {
            // Growing the list copies it into fresh pages at every step. The
            // count is the file's word, so a wild one reserves no more than a
            // large molecule needs.
            constexpr int kReservedAtoms = 1 << 17;
            atoms.reserve(atoms.size() + static_cast<std::size_t>(std::clamp(atomCount, 0, kReservedAtoms)));
            for (int i = 0; i < atomCount; ++i) {
                if (!lines.next(line)) {
                    std::cout << "Warning: " << path << " ends after " << i << " of "
                              << atomCount << " atoms\n";
                    return 0;
                }
                ATOMStruct rec;
                rec.init();
                // Items after the substructure name (charge, flags) are not
                // used; a missing item leaves the rest empty.
                ItemScanner items(line);
                std::string substructure;
                // An atom without its position would sit at the origin.
                if (!(items.readInt(rec.serial) && items.readWord(rec.atmName) && items.readFiniteReal(rec.x) &&
                      items.readFiniteReal(rec.y) && items.readFiniteReal(rec.z))) {
                    throw FatalError(path + ", line " + std::to_string(lines.number()) +
                                         ": the atom id, name or x, y, z items are missing or not numbers: \"" + line +
                                         "\"\n",
                                     1);
                }
                static_cast<void>(items.readWord(rec.element) && items.readInt(rec.resSeq) &&
                                  items.readWord(substructure));
                rec.resName = residueName(substructure, rec.resSeq);
                atoms.push_back(rec);
                // The seed file names the atoms and residues close to each
                // seed through these tables; MOL2 knows no chain.
                atomTable[rec.serial] = rec;
                residueTable[rec.resSeq] = rec;
            }
        }
        // Only the first molecule is read.
        if (contains(line, "@<TRIPOS>BOND")) break;
    }

    const int atomTotal = static_cast<int>(atoms.size());
    for (int i = 0; i < bondCount; ++i) {
        if (!lines.next(line)) {
            std::cout << "Warning: " << path << " ends after " << i << " of " << bondCount
                      << " bonds\n";
            break;
        }
        // Bond id, origin, target: 1-based positions in the atom list, not
        // serial numbers. The bond type is not used.
        ItemScanner items(line);
        int a = 0;
        int b = 0;
        const bool read = items.skipWord() && items.readInt(a) && items.readInt(b);
        std::string problem;
        if (!read) {
            problem = "has no two atom ids";
        } else if (a < 1 || a > atomTotal || b < 1 || b > atomTotal) {
            problem = "names an atom outside 1.." + std::to_string(atomTotal);
        } else {
            ATOMStruct& origin = atoms[static_cast<size_t>(a - 1)];
            ATOMStruct& target = atoms[static_cast<size_t>(b - 1)];
            // A self-bond takes two entries of the same record.
            const int originNeeds = a == b ? 2 : 1;
            if (origin.neiNum + originNeeds > 6 || target.neiNum + 1 > 6) {
                const int full = origin.neiNum + originNeeds > 6 ? a : b;
                problem = "would give atom " + std::to_string(full) + " a seventh neighbour";
            } else {
                origin.nei[static_cast<size_t>(origin.neiNum++)] = b - 1;
                target.nei[static_cast<size_t>(target.neiNum++)] = a - 1;
                continue;
            }
        }
        std::cout << "Warning: " << path << " line " << lines.number() << ": bond \"" << line
                  << "\" " << problem << "; bond ignored\n";
    }
    return bondCount;
}

}  // namespace seedtools
