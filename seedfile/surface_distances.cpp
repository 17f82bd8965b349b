#include "surface_distances.h"

#include <cmath>
#include <limits>

namespace seedtools {

namespace {

// A value that 16 bits hold exactly, sign bit included: -0 is left to the
// floats so that it reads back as written.
bool isStep(double value) {
    return value >= 0.0 && value <= std::numeric_limits<SurfaceDistances::Step>::max() &&
           std::floor(value) == value && !std::signbit(value);
}

// A value that a float holds exactly; the range is checked first, as a double
// beyond it has no float to become.
bool isFloat(double value) {
    return std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max()) &&
           static_cast<double>(static_cast<float>(value)) == value;
}

// The smallest form that holds `value`.
SurfaceDistances::Form formOf(double value) {
    if (isStep(value)) return SurfaceDistances::Form::Steps;
    return isFloat(value) ? SurfaceDistances::Form::Floats : SurfaceDistances::Form::Doubles;
}

template <class To, class From>
void moveValues(std::vector<From>& from, std::vector<To>& to) {
    to.reserve(from.capacity());
    for (From value : from) to.push_back(static_cast<To>(value));
    std::vector<From>().swap(from);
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

std::size_t SurfaceDistances::size() const {
    switch (form_) {
        case Form::Steps: return steps_.size();
        case Form::Floats: return floats_.size();
        case Form::Doubles: break;
    }
    return doubles_.size();
}

void SurfaceDistances::reserve(std::size_t count) {
    switch (form_) {
        case Form::Steps: steps_.reserve(count); return;
        case Form::Floats: floats_.reserve(count); return;
        case Form::Doubles: doubles_.reserve(count); return;
    }
}

void SurfaceDistances::push_back(double value) {
    const Form needed = formOf(value);
    if (needed > form_) widen(needed);
    switch (form_) {
        case Form::Steps: steps_.push_back(static_cast<Step>(value)); return;
        case Form::Floats: floats_.push_back(static_cast<float>(value)); return;
        case Form::Doubles: doubles_.push_back(value); return;
    }
}

void SurfaceDistances::pop_back() {
    switch (form_) {
        case Form::Steps: steps_.pop_back(); return;
        case Form::Floats: floats_.pop_back(); return;
        case Form::Doubles: doubles_.pop_back(); return;
    }
}

void SurfaceDistances::clear() {
    form_ = Form::Steps;
    steps_.clear();
    std::vector<float>().swap(floats_);
    std::vector<double>().swap(doubles_);
}

std::vector<double> SurfaceDistances::toVector() const {
    switch (form_) {
        case Form::Steps: return std::vector<double>(steps_.begin(), steps_.end());
        case Form::Floats: return std::vector<double>(floats_.begin(), floats_.end());
        case Form::Doubles: break;
    }
    return doubles_;
}

// The values held so far move to the wider form, with room for as many values
// as the narrower one had.
void SurfaceDistances::widen(Form to) {
    if (form_ == Form::Steps && to == Form::Floats) moveValues(steps_, floats_);
    if (form_ == Form::Steps && to == Form::Doubles) moveValues(steps_, doubles_);
    if (form_ == Form::Floats) moveValues(floats_, doubles_);
    form_ = to;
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

}  // namespace seedtools
