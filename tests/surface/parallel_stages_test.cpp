#include "example_surface.h"
#include "grid/cout_capture.h"
#include "map_pdb2surf.h"
#include "process_pdb.h"
#include "seed_distances.h"
#include "seed_selection.h"
#include "surface_pieces.h"
#include "visibility.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

using namespace seedtools;

// The per-seed and per-point stages on one thread and on several, on the
// FKBP12 pocket map: every value, list and message must come out the same,
// bit for bit.

namespace {

const std::string kFolder = std::string(EXAMPLES_DIR) + "/fkbp_1d7h_dmso/";

std::uint64_t bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

std::uint32_t bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

template <typename T>
void appendBits(std::vector<std::uint64_t>& out, const std::shared_ptr<const std::vector<T>>& array) {
    // An absent array and an empty one must not look alike.
    if (!array) {
        out.push_back(~0ULL);
        return;
    }
    out.push_back(array->size());
    for (T v : *array) {
        if constexpr (std::is_same_v<T, float>) {
            out.push_back(bits(v));
        } else {
            out.push_back(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
        }
    }
}

// Everything a stage may have written, as bits, and what it printed.
struct Outcome {
    std::vector<std::uint64_t> values;
    std::string printed;
};

void appendSurfaces(const SurfVec& surfaces, Outcome& o) {
    for (const Surf& s : surfaces.getSurfs()) {
        o.values.push_back(bits(s.x));
        o.values.push_back(bits(s.y));
        o.values.push_back(bits(s.z));
        for (int slot = 0; slot < Surf::kSlots; ++slot) o.values.push_back(bits(s.getPro(slot)));
    }
}

void appendSeeds(const SeedVec& seeds, Outcome& o) {
    for (const Seed& s : seeds.getSeeds()) {
        appendBits(o.values, s.visHist);
        appendBits(o.values, s.dbtwSeed);
        appendBits(o.values, s.cA);
        appendBits(o.values, s.cR);
    }
}

void expectSameOnTwoAndThreeThreads(const std::function<Outcome(int threads)>& run) {
    const Outcome one = run(1);
    ASSERT_FALSE(one.values.empty());
    for (int threads : {2, 3}) {
        const Outcome many = run(threads);
        EXPECT_TRUE(many.values == one.values) << threads << " threads";
        EXPECT_EQ(many.printed, one.printed) << threads << " threads";
    }
}

}  // namespace

TEST(ParallelStagesOnTheFkbpPocket, VisibilityHistogramsAndDistances) {
        int selected = 0;
    expectSameOnTwoAndThreeThreads([&](int threads) {
        const auto scene = std::make_unique<ExampleSurface>(kWithFilledMap);
        Outcome o;
        CoutCapture out;
        Visibility::SurfVis_lig(scene->builder.getSurfFilled(), 4.8f, scene->seeds, scene->surfaces, threads);
        GenVisHist(scene->seeds, 0.1f, 4.8f, threads);
        // The walks cover every surface point; a thinned seed list keeps
        // their number and the distance arrays small. The box cuts the
        // protein's surface into pieces, and walks join only seeds on one.
        SelSeedByInterval(scene->seeds, 10);
        keepSeedsOnMainPiece(scene->seeds, scene->surfaces);
        mapDistBtwSeeds(scene->seeds, scene->surfaces, threads);
        o.printed = out.text();
        appendSurfaces(scene->surfaces, o);
        appendSeeds(scene->seeds, o);
        selected = scene->seeds.size();
        return o;
    });
    EXPECT_GT(selected, 100);
}

TEST(ParallelStagesOnTheFkbpPocket, HydrogenBondHydrophobicityAndAromaticityPasses) {
        ProcessPDB molecule;
    ASSERT_GT(molecule.ReadMOL2(kFolder + "protein.mol2"), 0);
    molecule.AssignLigandProperties();
    std::vector<ATOMStruct> atoms = molecule.getATOM();
    // Made-up hydrophobicity and aromaticity, varied enough that both signs
    // and all aromaticity values occur.
    for (ATOMStruct& atom : atoms) {
        const float size = 0.4f + 0.01f * static_cast<float>(atom.serial % 5);
        atom.xlogp = atom.element == "H" ? 0.0f : (atom.resSeq % 2 ? size : -size);
        atom.arom = atom.element == "C.ar" ? 1.0f : (atom.serial % 2 ? 0.0f : 0.1f);
    }
    expectSameOnTwoAndThreeThreads([&](int threads) {
        const auto scene = std::make_unique<ExampleSurface>(kWithFilledMap);
        Outcome o;
        CoutCapture out;
        const MapPdb2Surf mapper(atoms, scene->seeds.geometry);
        mapper.mapHydrogenBonds(scene->surfaces, &scene->seeds, 4.8f, threads);
        mapper.mapHydrophobicity(scene->surfaces, threads);
        // A smaller radius than the hydrogen-bond pass, so that some seeds
        // keep the earlier lists.
        mapper.mapAromaticity(scene->surfaces, &scene->seeds, 2.0f, threads);
        o.printed = out.text();
        appendSurfaces(scene->surfaces, o);
        appendSeeds(scene->seeds, o);
        return o;
    });
}
