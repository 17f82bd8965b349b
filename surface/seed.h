#pragma once

#include "surf.h"

#include <map>
#include <memory>
#include <vector>

namespace seedtools {

class SurfVec;

// A counted array as a seed carries it: element 0 is the count n, elements
// 1..n the values. Copies of a seed share their arrays; a null pointer is an
// absent array.
using CountedFloats = std::shared_ptr<const std::vector<float>>;
using CountedInts = std::shared_ptr<const std::vector<int>>;

// One seed: the surface point it sits on, its own position and the descriptor
// data later stages attach. A plain value; copies share the arrays, and
// setting an array through one copy replaces only that copy's pointer.
//
// The link to the surface point is the list it was made in plus the index in
// that list, so it stays valid even after the surface collection moves on to
// a new list (the seed then still sees its old point until it is relinked).
class Seed {
public:
    float ex = 0, ey = 0, ez = 0;      // the seed's own position ("EXYZ"), Angstrom
    CountedFloats invs[Surf::kSlots];  // local invariants per property slot
    CountedFloats dbtwSeed;            // surface distances to every seed, by seed position
    CountedInts cA;                    // atoms close to the seed (serial numbers)
    CountedInts cR;                    // residues close to the seed (sequence numbers)
    CountedFloats visHist;             // visibility histogram
    int nHBD = 0, nHBA = 0;            // local voxels above 0.5 / below -0.5 in the H-bond grid
    int nAROM = 0;                     // local voxels above 0.5 in the aromaticity grid

    Seed() = default;
    // No link, no arrays, position and counters 0.
    void init();
    void init(float x, float y, float z);
    void clear() { init(); }

    // Links the seed to point i of the surface collection's current list;
    // an index outside that list ends the run.
    void setSurf(const SurfVec& surfaces, int i);
    // The linked surface point, or null when the seed has none.
    Surf* getSurf() const;
    // Index of the linked point in the list it was linked in, -1 when none.
    int getSurfIndex() const { return surfIndex_; }

    void getEXYZ(float& x, float& y, float& z) const;
    // These go through the link; a seed without a surface point ends the run.
    void getXYZ(float& x, float& y, float& z) const;
    void getABC(int& a, int& b, int& c) const;
    void setSeedIndex(int i) const;
    double getPro(int slot) const;
    void setPro(double value, int slot) const;

    // Euclidean distance from the seed's own position, in float.
    float getDist(float x, float y, float z) const;

    // v is a local descriptor record [gx, gy, gz, n, w1..wn]; slot gets
    // [n, w1..wn]. A slot outside 0..7 or a record shorter than its count
    // ends the run.
    void setInv(const std::vector<float>& v, int slot);
    // [size, ids...] for each non-empty list; an empty list keeps its field.
    void setcAcR(const std::vector<int>& atoms, const std::vector<int>& residues);
    // hist is already counted: [nBins, h1..hnBins].
    void setVisHist(std::vector<float> hist);
    // [m, D[0], ..., D[m-1]] with m the number of entries; a key missing from
    // 0..m-1 reads as 0.
    void setDbtwSeed(const std::map<int, float>& distances);
    // distances is already counted: [m, D[0], ..., D[m-1]].
    void setCountedDbtwSeed(std::vector<float> distances);

private:
    Surf& linkedSurf() const;

    std::shared_ptr<SurfList> surfList_;
    int surfIndex_ = -1;
};

// Every solvent-side surface point of a whole map is a seed at first.
using SeedList = LargeVector<Seed>;

}  // namespace seedtools
