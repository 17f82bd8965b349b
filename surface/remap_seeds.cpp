#include "remap_seeds.h"

#include <cstddef>
#include <unordered_set>
#include <utility>
#include <vector>

namespace seedtools {

void remapSeeds(SeedVec& seeds, SurfVec& surfaces) { seeds.setSeeds(seedsOnSurface(seeds, surfaces)); }

SeedList seedsOnSurface(const SeedVec& seeds, SurfVec& surfaces) {
    SeedList kept;
    kept.reserve(static_cast<std::size_t>(surfaces.size()));
    std::unordered_set<long long> finished;
    const SurfList& surfs = surfaces.getSurfs();
    // The points keep the seed positions of the list before the extraction;
    // only the points whose seed is found below carry one again.
    for (int n = 0; n < surfaces.size(); ++n) surfaces.getSurf(n)->setSeedIndex(-1);
    for (const Surf& s : surfs) {
        const int old = seeds.getSeedIndex(s.a, s.b, s.c);
        const int at = surfaces.getSurfIndex(s.a, s.b, s.c);
        if (old < 0 || at < 0 || !finished.insert(surfaces.geometry.key(s.a, s.b, s.c)).second) continue;
        Seed copy = seeds.seedCopy(old);
        copy.setSurf(surfaces, at);
        surfaces.getSurf(at)->setSeedIndex(static_cast<int>(kept.size()));
        kept.push_back(std::move(copy));
    }
    return kept;
}

}  // namespace seedtools
