/*
 * Fills and reads a seed's data, which falls into two kinds. Position and descriptor arrays belong
 * to the seed, while grid position, properties and seed index live in the linked surface point and
 * are reached through it. So setSurf has to run before the forwarding accessors, which all pass
 * through linkedSurf. The array setters build a fresh array and then swap the pointer, so a seed
 * copied earlier keeps the old values.
 */
#include "seed.h"

#include "fatal_error.h"
#include "surf_vec.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

namespace seedtools {

void Seed::init() { *this = Seed(); }

void Seed::init(float x, float y, float z) {
    // Drops the link and arrays of any earlier use, so they cannot survive under the new position.
    init();
    ex = x;
    ey = y;
    ez = z;
}

void Seed::setSurf(const SurfVec& surfaces, int i) {
    // Checked before either member is written: a failed call leaves the old link intact, and
    // getSurf can index without a check of its own.
    if (i < 0 || i >= surfaces.size()) {
        throw FatalError("cannot link seed to surface point " + std::to_string(i) + " of " +
                             std::to_string(surfaces.size()) + "\n",
                         -1);
    }
    // Sharing ownership keeps the list alive for as long as a seed points into it.
    surfList_ = surfaces.sharedSurfs();
    surfIndex_ = i;
}

Surf* Seed::getSurf() const {
    // Lists never shrink, so an index that was valid when linked still is.
    if (!surfList_) return nullptr;
    return &(*surfList_)[static_cast<std::size_t>(surfIndex_)];
}

Surf& Seed::linkedSurf() const {
    Surf* s = getSurf();
    if (!s) throw FatalError("seed has no surface point\n", -1);
    return *s;
}

void Seed::getEXYZ(float& x, float& y, float& z) const {
    x = ex;
    y = ey;
    z = ez;
}

void Seed::getXYZ(float& x, float& y, float& z) const { linkedSurf().getXYZ(x, y, z); }

void Seed::getABC(int& a, int& b, int& c) const { linkedSurf().getABC(a, b, c); }

void Seed::setSeedIndex(int i) const { linkedSurf().setSeedIndex(i); }

double Seed::getPro(int slot) const { return linkedSurf().getPro(slot); }

// Const because only the surface point changes; every seed linked to that point sees the new
// value.
void Seed::setPro(double value, int slot) const { linkedSurf().setPro(value, slot); }

float Seed::getDist(float x, float y, float z) const {
    const float dx = ex - x, dy = ey - y, dz = ez - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void Seed::setInv(const std::vector<float>& v, int slot) {
    if (slot < 0 || slot >= Surf::kSlots) {
        throw FatalError("index out of range in setInv: " + std::to_string(slot) + "\n", -1);
    }
    // The count must be non-negative and covered by the record, or the copy
    // would read past its end.
    const std::size_t have = v.size() >= 4 ? v.size() - 4 : 0;
    // With 6 values, have is 2: a count of 2 passes, 3 is refused. The negated comparison also
    // refuses NaN.
    if (v.size() < 4 || !(v[3] >= 0.0f) || static_cast<double>(v[3]) >= static_cast<double>(have) + 1.0) {
        throw FatalError("invariant record for slot " + std::to_string(slot) + " holds " +
                             std::to_string(v.size()) + " values, too few for its count\n",
                         -1);
    }
    const std::size_t n = static_cast<std::size_t>(v[3]);
    auto stored = std::make_shared<std::vector<float>>(v.begin() + 3, v.begin() + 4 + static_cast<std::ptrdiff_t>(n));
    invs[slot] = std::move(stored);
}

namespace {

CountedInts countedInts(const std::vector<int>& ids) {
    auto array = std::make_shared<std::vector<int>>();
    array->reserve(ids.size() + 1);
    array->push_back(static_cast<int>(ids.size()));
    array->insert(array->end(), ids.begin(), ids.end());
    return array;
}

}  // namespace

void Seed::setcAcR(const std::vector<int>& atoms, const std::vector<int>& residues) {
    if (!atoms.empty()) cA = countedInts(atoms);
    if (!residues.empty()) cR = countedInts(residues);
}

void Seed::setVisHist(std::vector<float> hist) {
    visHist = std::make_shared<const std::vector<float>>(std::move(hist));
}

void Seed::setCountedDbtwSeed(std::vector<float> distances) {
    dbtwSeed = std::make_shared<const std::vector<float>>(std::move(distances));
}

void Seed::setDbtwSeed(const std::map<int, float>& distances) {
    const int m = static_cast<int>(distances.size());
    auto array = std::make_shared<std::vector<float>>();
    array->reserve(static_cast<std::size_t>(m) + 1);
    array->push_back(static_cast<float>(m));
    // Entries {0: 1.5, 2: 3.0} give m = 2 and the array [2, 1.5, 0]; key 2 lies outside 0..m-1 and
    // is not stored.
    for (int k = 0; k < m; ++k) {
        auto found = distances.find(k);
        array->push_back(found == distances.end() ? 0.0f : found->second);
    }
    dbtwSeed = std::move(array);
}

}  // namespace seedtools
