#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>

namespace seedtools {

// A one-line progress bar with count, rate and time left, redrawn in place
// at most ten times a second. Safe to advance from several threads; draws
// nothing when disabled.
class ProgressBar {
public:
    ProgressBar(std::size_t total, std::string unit, bool enabled, std::ostream& out);
    void advance(std::size_t done = 1);
    // Draws the final state and ends the line.
    void finish();

private:
    void draw(std::size_t done);

    std::size_t total_;
    std::string unit_;
    bool enabled_;
    std::ostream& out_;
    std::atomic<std::size_t> done_{0};
    std::mutex drawing_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};

// True when standard error is a terminal: progress is shown by default then.
bool standardErrorIsTerminal();

}  // namespace seedtools
