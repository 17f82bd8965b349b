#pragma once

#include "seed.h"
#include "seed_vec.h"
#include "surf.h"
#include "surf_vec.h"

#include <cstdio>
#include <string>

namespace seedtools {

// A surface and its seeds on a small grid, filled point by point as the
// surface builder fills them: every seed sits on its own surface point, which
// carries the seed's position, and both grid tables are kept up to date. The
// box is centred on the origin, so with odd counts world positions are whole
// multiples of the spacing.
struct SeedGridFixture {
    SurfVec surfaces;
    SeedVec seeds;

    SeedGridFixture(int nx, int ny, int nz, float spacing = 1.0f) {
        surfaces.geometry = {{nx, ny, nz}, {spacing, spacing, spacing}, {0.0f, 0.0f, 0.0f}};
        seeds.geometry = {{nx, ny, nz}, {spacing, spacing, spacing}, {0.0f, 0.0f, 0.0f}};
    }

    // A surface point without a seed; its index in the surface list.
    int addSurf(int a, int b, int c) {
        Surf s;
        float x, y, z;
        surfaces.geometry.worldPosition(a, b, c, x, y, z);
        s.init(x, y, z, a, b, c, static_cast<int>(surfaces.geometry.key(a, b, c)));
        s.setPro(1.0, 0);
        const int t = surfaces.pushSurf(s);
        surfaces.mapSurfABC();
        return t;
    }

    // A surface point with a seed on it; the seed's position.
    int addSeed(int a, int b, int c) {
        const int t = addSurf(a, b, c);
        return seedOn(t);
    }

    // A further seed on surface point t, as a second seed on one point would be.
    int seedOn(int t) {
        const Surf& s = surfaces.getSurfs()[static_cast<size_t>(t)];
        Seed seed;
        seed.init(s.x, s.y, s.z);
        seed.setSurf(surfaces, t);
        const int i = seeds.pushSeed(seed);
        seed.setSeedIndex(i);
        seeds.mapSeedABC();
        return i;
    }

    // Grid index of seed i.
    std::string abcOf(int i) const {
        int a = 0, b = 0, c = 0;
        seeds.getABC(a, b, c, i);
        return std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
    }
};

// One fixed-column ATOM or HETATM line (PDB and PQR share the coordinate
// columns 31-54).
inline std::string atomLine(const char* record, int serial, float x, float y, float z) {
    char line[96];
    std::snprintf(line, sizeof line, "%-6s%5d  C   LIG A   1    %8.3f%8.3f%8.3f  1.00  0.00           C\n", record,
                  serial, static_cast<double>(x), static_cast<double>(y), static_cast<double>(z));
    return line;
}

}  // namespace seedtools
