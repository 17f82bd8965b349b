#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace seedtools {

// The surface distances of one seed to every seed of its file, in grid steps.
// seeddesc writes them as whole steps, and a whole surface holds the square of
// its seed count of them, so a list of whole steps from 0 to 65535 is held in
// 16 bits each, a quarter of the room of doubles. A list with any other value
// is held, from that value on, as floats while every value is one exactly (a
// half step, a negative number, -0, more steps), as doubles otherwise, so that
// every legal file gives the values it states: each form reads back as the
// same doubles.
class SurfaceDistances {
public:
    using Step = std::uint16_t;
    enum class Form { Steps, Floats, Doubles };

    SurfaceDistances() = default;
    SurfaceDistances(std::initializer_list<double> values);
    SurfaceDistances(const std::vector<double>& values);

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    double operator[](std::size_t k) const {
        switch (form_) {
            case Form::Steps: return steps_[k];
            case Form::Floats: return floats_[k];
            case Form::Doubles: break;
        }
        return doubles_[k];
    }

    void reserve(std::size_t count);
    void push_back(double value);
    void pop_back();
    void clear();

    Form form() const { return form_; }
    // True while every value is a whole step held in 16 bits: steps() is then
    // the list.
    bool holdsSteps() const { return form_ == Form::Steps; }
    const Step* steps() const { return steps_.data(); }

    std::vector<double> toVector() const;

    // Compared by value as std::vector<double> compares, whatever the form.
    friend bool operator==(const SurfaceDistances& a, const SurfaceDistances& b);
    friend bool operator!=(const SurfaceDistances& a, const SurfaceDistances& b) { return !(a == b); }
    friend bool operator<(const SurfaceDistances& a, const SurfaceDistances& b);

private:
    void widen(Form to);

    Form form_ = Form::Steps;
    std::vector<Step> steps_;
    std::vector<float> floats_;
    std::vector<double> doubles_;
};

}  // namespace seedtools
