#pragma once

#include "pocket_comparison.h"

#include <string>
#include <vector>

namespace seedtools {

// Walks a command line's arguments, handing out option values with checks.
// A fault throws FatalError (status 1, on standard error) that names the
// option and points to `help`, e.g. "seedsearch --help".
class CommandArguments {
public:
    CommandArguments(const std::vector<std::string>& args, std::string program, std::string help)
        : args_(args), program_(std::move(program)), help_(std::move(help)) {}

    bool done() const { return pos_ >= args_.size(); }
    const std::string& next() { return args_[pos_++]; }

    const std::string& value(const std::string& option);
    // A finite number.
    double number(const std::string& option);
    // A whole number >= 0.
    int count(const std::string& option);

    [[noreturn]] void fail(const std::string& message) const;

private:
    const std::vector<std::string>& args_;
    std::string program_;
    std::string help_;
    std::size_t pos_ = 0;
};

// --weights W1 W2 W3 and --threshold T: true when `arg` is one of them, its
// values then taken into `match`.
bool readMatchOption(CommandArguments& in, const std::string& arg, MatchSettings& match);
// Refuses negative weights and a threshold that is not above 0.
void checkMatchSettings(const CommandArguments& in, const MatchSettings& match);

}  // namespace seedtools
