#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

// The surface distances of one seed to every seed of its file, in grid steps.
// seeddesc writes them as whole steps, and a whole surface holds the square of
// its seed count of them, so a list of whole steps from 0 to 65535 is held in
// 16 bits each, a quarter of the room of doubles. A list with any other value
// (a fraction, a negative number, -0, more steps) is held as doubles from that
// value on, so that every legal file gives the values it states: both forms
// read back as the same doubles.
class SurfaceDistances {
public:
    using Step = std::uint16_t;

    SurfaceDistances() = default;
    SurfaceDistances(std::initializer_list<double> values);
    SurfaceDistances(const std::vector<double>& values);

    std::size_t size() const { return wide_ ? values_.size() : steps_.size(); }
    bool empty() const { return size() == 0; }
    double operator[](std::size_t k) const { return wide_ ? values_[k] : steps_[k]; }

    void reserve(std::size_t count);
    void push_back(double value);
    void pop_back();
    void clear();

    // True while every value is a whole step held in 16 bits: steps() is then
    // the list, otherwise values() is.
    bool holdsSteps() const { return !wide_; }
    const Step* steps() const { return steps_.data(); }
    const double* values() const { return values_.data(); }

    std::vector<double> toVector() const;

    // Compared by value as std::vector<double> compares, whatever the form.
    friend bool operator==(const SurfaceDistances& a, const SurfaceDistances& b);
    friend bool operator!=(const SurfaceDistances& a, const SurfaceDistances& b) { return !(a == b); }
    friend bool operator<(const SurfaceDistances& a, const SurfaceDistances& b);

private:
    void widen();

    bool wide_ = false;
    std::vector<Step> steps_;
    std::vector<double> values_;
};
