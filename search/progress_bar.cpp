/*
 * Draws a counter with rate and time left on one line, going back to its start with a carriage
 * return. Threads may call advance together; the count is raised before the lock is tried, so a
 * skipped drawing loses no progress. finish belongs after the last advance.
 */
#include "progress_bar.h"

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace seedtools {

namespace {

// 3725 seconds print as 1:02:05.
std::string clockText(double seconds) {
    const long whole = std::lround(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

}  // namespace

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

ProgressBar::ProgressBar(std::size_t total, std::string unit, bool enabled, std::ostream& out)
    : total_(total), unit_(std::move(unit)), enabled_(enabled), out_(out), start_(std::chrono::steady_clock::now()),
      lastDraw_(start_) {}

void ProgressBar::advance(std::size_t done) {
    const std::size_t now = done_ += done;
    if (!enabled_) return;
    const std::unique_lock<std::mutex> lock(drawing_, std::try_to_lock);
    if (!lock.owns_lock()) return;  // another thread is drawing: skip this update
    // lastDraw_ is read and set under the lock. It begins at start_, so nothing is drawn in the
    // first 100 ms.
    if (std::chrono::steady_clock::now() - lastDraw_ < std::chrono::milliseconds(100)) return;
    draw(now);
}

void ProgressBar::finish() {
    if (!enabled_) return;
    // Waits for the lock, unlike advance, so the final count is drawn.
    const std::lock_guard<std::mutex> lock(drawing_);
    draw(done_.load());
    out_ << '\n' << std::flush;
}

void ProgressBar::draw(std::size_t done) {
    constexpr int kWidth = 30;
    lastDraw_ = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(lastDraw_ - start_).count();
    const double fraction = total_ > 0 ? static_cast<double>(done) / static_cast<double>(total_) : 1.0;
    // Rounded down: 45 of 120 fills 11 of 30 places. After 9 seconds the rate is 5/s, leaving
    // 0:00:15.
    const int filled = static_cast<int>(fraction * kWidth);
    const double rate = elapsed > 0.0 ? static_cast<double>(done) / elapsed : 0.0;
    const std::string left = rate > 0.0 ? clockText(static_cast<double>(total_ - done) / rate) : "?";
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "] %zu/%zu %s  %.1f/s  %s left ", done, total_, unit_.c_str(), rate,
                  left.c_str());
    out_ << '\r' << '[' << std::string(static_cast<std::size_t>(filled), '#')
         << std::string(static_cast<std::size_t>(kWidth - filled), ' ') << numbers << std::flush;
}

}  // namespace seedtools
