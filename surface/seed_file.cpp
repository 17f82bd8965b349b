#include "seed_file.h"

#include "fatal_error.h"
#include "labelled_seed_file.h"
#include "parallel_loop.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace seedtools {

namespace {

// The values of a counted array, without the count in element 0.
std::vector<double> valuesOf(const std::vector<float>& counted) {
    return std::vector<double>(counted.begin() + (counted.empty() ? 0 : 1), counted.end());
}

// The record a table holds under `key`, or an empty record (chain character
// code 0, residue number 0, empty names) when it holds none.
const ATOMStruct& lookUp(const std::map<int, ATOMStruct>& table, int key) {
    static const ATOMStruct empty;
    const auto found = table.find(key);
    return found == table.end() ? empty : found->second;
}

// The numbers of a counted list ([n, id1..idn]); none for an absent list.
std::vector<int> idsOf(const CountedInts& ids) {
    if (!ids || ids->empty()) return {};
    return std::vector<int>(ids->begin() + 1, ids->end());
}

void writeSeeds(std::ostream& out, const SeedVec& seeds, const ProcessPDB* molecule, int threads) {
    if (!out) return;
    LabelledHeaderOf<double> header;
    header.seedCount = seeds.size();
    for (std::size_t k = 0; k < 3; ++k) {
        header.gridCounts[k] = seeds.geometry.counts[k];
        header.spacing[k] = seeds.geometry.spacing[k];
        header.centre[k] = seeds.geometry.centre[k];
    }
    writeLabelledHeader(out, header);
    // The blocks of a batch of seeds are formatted side by side, each in a
    // stream of its own with the file's settings, and written in seed order.
    constexpr int kBatch = 256;
    std::vector<std::ostringstream> blocks(kBatch);
    for (int first = 0; first < seeds.size(); first += kBatch) {
        const int count = std::min(kBatch, seeds.size() - first);
        runParallelLoop(count, threads, [&](int k, int) {
            const int i = first + k;
            const Seed& seed = seeds.getSeeds()[static_cast<std::size_t>(i)];
            std::ostringstream& block = blocks[static_cast<std::size_t>(k)];
            block.str(std::string());
            block.copyfmt(out);
            writeLabelledSeed(block, i, molecule ? labelledSeedOf(seed, *molecule) : labelledSeedOf(seed));
        });
        for (int k = 0; k < count; ++k) out << blocks[static_cast<std::size_t>(k)].str();
    }
    // Lines end without a flush each; one flush at the end gives the same file.
    out.flush();
}

}  // namespace

void printSeeds(std::ostream& out, const SeedVec& seeds, int threads) { writeSeeds(out, seeds, nullptr, threads); }

void printSeeds(std::ostream& out, const SeedVec& seeds, const ProcessPDB& molecule, int threads) {
    writeSeeds(out, seeds, &molecule, threads);
}

LabelledSeedValues labelledSeedOf(const Seed& seed) {
    const Surf* surf = seed.getSurf();
    if (!surf) throw FatalError("cannot write a seed that has no surface point\n", -1);
    if (!seed.dbtwSeed) throw FatalError("cannot write a seed without its distances to the other seeds\n", -1);

    LabelledSeedValues record;
    record.position = {seed.ex, seed.ey, seed.ez};
    record.surfaceIndex = surf->index;
    record.surfacePosition = {surf->x, surf->y, surf->z};
    record.gridPosition = {surf->a, surf->b, surf->c};
    record.properties.assign(surf->pro, surf->pro + Surf::kSlots);
    for (int slot = 0; slot < Surf::kSlots; ++slot) {
        if (seed.invs[slot]) record.invs[static_cast<std::size_t>(slot)] = valuesOf(*seed.invs[slot]);
    }
    record.distances = valuesOf(*seed.dbtwSeed);
    record.nHBD = seed.nHBD;
    record.nHBA = seed.nHBA;
    record.nAROM = seed.nAROM;
    if (seed.visHist) record.visHist = valuesOf(*seed.visHist);
    return record;
}

LabelledSeedValues labelledSeedOf(const Seed& seed, const ProcessPDB& molecule) {
    LabelledSeedValues record = labelledSeedOf(seed);
    record.hasCloseLists = true;
    for (int serial : idsOf(seed.cA)) {
        const ATOMStruct& atom = lookUp(molecule.atomTable, serial);
        record.closeAtoms.push_back({atom.chainID, atom.resSeq, atom.resName, serial, atom.atmName});
    }
    // A residue the table holds is named by its record, whose number may be
    // another file's (the PQR's); one it lacks keeps the listed number.
    for (int resSeq : idsOf(seed.cR)) {
        const auto found = molecule.residueTable.find(resSeq);
        if (found == molecule.residueTable.end()) {
            record.closeResidues.push_back({'\0', resSeq, ""});
        } else {
            record.closeResidues.push_back({found->second.chainID, found->second.resSeq, found->second.resName});
        }
    }
    return record;
}

}  // namespace seedtools
