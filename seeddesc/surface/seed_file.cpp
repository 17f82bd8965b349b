#include "seed_file.h"

#include "fatal_error.h"

#include <cstddef>
#include <map>
#include <vector>

namespace {

// Every element of a counted array, its count first, each followed by a
// blank: "n v1 ... vn ".
void printCountedLine(std::ostream& out, const std::vector<float>& counted) {
    for (float v : counted) out << v << ' ';
    out << '\n';
}

// The record a table holds under `key`, or an empty record (chain character
// code 0, residue number 0, empty names) when it holds none.
const ATOMStruct& lookUp(const std::map<int, ATOMStruct>& table, int key) {
    static const ATOMStruct empty;
    const auto found = table.find(key);
    return found == table.end() ? empty : found->second;
}

// "label n" and one line per listed number, or "label 0" without a list.
template <class PrintOne>
void printIdList(std::ostream& out, const char* label, const CountedInts& ids, PrintOne printOne) {
    out << label;
    if (!ids || ids->empty()) {
        out << "0\n";
        return;
    }
    out << (*ids)[0] << '\n';
    for (std::size_t n = 1; n < ids->size(); ++n) {
        printOne((*ids)[n]);
        out << '\n';
    }
}

// An unknown chain (character code 0) is printed as a blank: the file stays
// text.
char chainOf(const ATOMStruct& record) { return record.chainID == '\0' ? ' ' : record.chainID; }

void printCloseAtoms(std::ostream& out, const Seed& seed, const ProcessPDB& molecule) {
    printIdList(out, "cAtom: ", seed.cA, [&](int serial) {
        const ATOMStruct& atom = lookUp(molecule.atomTable, serial);
        out << chainOf(atom) << ' ' << atom.resSeq << ' ' << atom.resName << ' ' << serial << ' ' << atom.atmName;
    });
    printIdList(out, "cRes: ", seed.cR, [&](int resSeq) {
        const ATOMStruct& residue = lookUp(molecule.residueTable, resSeq);
        out << chainOf(residue) << ' ' << resSeq << ' ' << residue.resName;
    });
}

void writeSeeds(std::ostream& out, const SeedVec& seeds, const ProcessPDB* molecule) {
    if (!out) return;
    out << "Printing Seeds : " << seeds.getSeeds().size() << '\n';
    out << "dim " << seeds.gs[0] << ' ' << seeds.gs[1] << ' ' << seeds.gs[2] << " del " << seeds.del[0]
        << "  " << seeds.del[1] << ' ' << seeds.del[2] << " CenX " << seeds.cen[0] << " CenY "
        << seeds.cen[1] << " CenZ " << seeds.cen[2] << '\n';
    for (int i = 0; i < seeds.size(); ++i) {
        out << "SeedNum: " << i << '\n';
        const Seed& seed = seeds.getSeeds()[static_cast<std::size_t>(i)];
        if (molecule)
            printSeed(out, seed, *molecule);
        else
            printSeed(out, seed);
    }
    // Lines end without a flush each; one flush at the end gives the same file.
    out.flush();
}

}  // namespace

void printSeeds(std::ostream& out, const SeedVec& seeds) { writeSeeds(out, seeds, nullptr); }

void printSeeds(std::ostream& out, const SeedVec& seeds, const ProcessPDB& molecule) {
    writeSeeds(out, seeds, &molecule);
}

void printSurf(std::ostream& out, const Surf& surf) {
    if (!out) return;
    out << "index: " << surf.index << '\n';
    out << "XYZ: " << surf.x << ' ' << surf.y << ' ' << surf.z << '\n';
    out << "ABC: " << surf.a << ' ' << surf.b << ' ' << surf.c << '\n';
    out << "Pro: " << Surf::kSlots << '\n';
    for (int k = 0; k < Surf::kSlots; ++k) out << '\t' << k << ": " << surf.pro[k] << '\n';
}

void printSeed(std::ostream& out, const Seed& seed) {
    if (!out) return;
    const Surf* surf = seed.getSurf();
    if (!surf) throw FatalError("cannot write a seed that has no surface point\n", -1);
    if (!seed.dbtwSeed) throw FatalError("cannot write a seed without its distances to the other seeds\n", -1);

    out << "EXYZ: " << seed.ex << ' ' << seed.ey << ' ' << seed.ez << '\n';
    printSurf(out, *surf);
    int filled = 0;
    for (const CountedFloats& inv : seed.invs) filled += inv ? 1 : 0;
    out << "ProInvs: " << filled << '\n';
    for (int slot = 0; slot < Surf::kSlots; ++slot) {
        if (!seed.invs[slot]) continue;
        out << '\t' << slot << ' ';
        printCountedLine(out, *seed.invs[slot]);
    }
    out << "DbtwSeeds: \n";
    printCountedLine(out, *seed.dbtwSeed);
    out << "HBDA: " << seed.nHBD << ' ' << seed.nHBA << '\n';
    out << "nAROM: " << seed.nAROM << '\n';
    out << "visHist: ";
    if (seed.visHist) {
        const std::vector<float>& hist = *seed.visHist;
        for (std::size_t n = 1; n < hist.size(); ++n) out << hist[n] << ' ';
    }
    out << '\n';
}

void printSeed(std::ostream& out, const Seed& seed, const ProcessPDB& molecule) {
    if (!out) return;
    printSeed(out, seed);
    printCloseAtoms(out, seed, molecule);
}
