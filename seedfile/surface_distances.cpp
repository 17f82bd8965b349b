#include "surface_distances.h"

#include <cmath>
#include <limits>

namespace {

// A value that 16 bits hold exactly, sign bit included: -0 is left to the
// doubles so that it reads back as written.
bool isStep(double value) {
    return value >= 0.0 && value <= std::numeric_limits<SurfaceDistances::Step>::max() &&
           std::floor(value) == value && !std::signbit(value);
}

}  // namespace

SurfaceDistances::SurfaceDistances(std::initializer_list<double> values) {
    reserve(values.size());
    for (double value : values) push_back(value);
}

SurfaceDistances::SurfaceDistances(const std::vector<double>& values) {
    reserve(values.size());
    for (double value : values) push_back(value);
}

void SurfaceDistances::reserve(std::size_t count) {
    if (wide_) {
        values_.reserve(count);
    } else {
        steps_.reserve(count);
    }
}

void SurfaceDistances::push_back(double value) {
    if (!wide_ && isStep(value)) {
        steps_.push_back(static_cast<Step>(value));
        return;
    }
    if (!wide_) widen();
    values_.push_back(value);
}

void SurfaceDistances::pop_back() {
    if (wide_) {
        values_.pop_back();
    } else {
        steps_.pop_back();
    }
}

void SurfaceDistances::clear() {
    wide_ = false;
    steps_.clear();
    std::vector<double>().swap(values_);
}

std::vector<double> SurfaceDistances::toVector() const {
    if (wide_) return values_;
    return std::vector<double>(steps_.begin(), steps_.end());
}

// The steps read so far become doubles, with room for as many values as the
// steps had.
void SurfaceDistances::widen() {
    values_.reserve(steps_.capacity());
    values_.assign(steps_.begin(), steps_.end());
    std::vector<Step>().swap(steps_);
    wide_ = true;
}

bool operator==(const SurfaceDistances& a, const SurfaceDistances& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k] != b[k]) return false;
    }
    return true;
}

bool operator<(const SurfaceDistances& a, const SurfaceDistances& b) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t k = 0; k < common; ++k) {
        if (a[k] < b[k]) return true;
        if (b[k] < a[k]) return false;
    }
    return a.size() < b.size();
}
