/*
 * Takes option values from the argument list and turns them into checked numbers and match
 * settings. Each read consumes one argument, and every failure ends in fail, which throws and
 * never returns to its caller.
 */
#include "command_arguments.h"

#include "fatal_error.h"
#include "number_text.h"

#include <cmath>

namespace seedtools {

// The next argument is taken whatever it looks like: in "--threshold --weights" the value is
// "--weights", which number then refuses.
const std::string& CommandArguments::value(const std::string& option) {
    if (done()) fail(option + " needs a value");
    return next();
}

double CommandArguments::number(const std::string& option) {
    const std::string& text = value(option);
    double result = 0.0;
    if (!parseDouble(text, result) || !std::isfinite(result)) {
        fail(option + " needs a finite number, found \"" + text + "\"");
    }
    return result;
}

int CommandArguments::count(const std::string& option) {
    const std::string& text = value(option);
    int result = 0;
    if (!parseInt(text, result) || result < 0) fail(option + " needs a whole number >= 0, found \"" + text + "\"");
    return result;
}

void CommandArguments::fail(const std::string& message) const {
    throw FatalError(program_ + ": " + message + " (see " + help_ + ")\n", 1, FatalError::Stream::Err);
}

bool readMatchOption(CommandArguments& in, const std::string& arg, MatchSettings& match) {
    if (arg == "--weights") {
        // The three reads must stay in this order, as each takes the next argument.
        match.w1 = in.number(arg);
        match.w2 = in.number(arg);
        match.w3 = in.number(arg);
    } else if (arg == "--threshold") {
        match.T = in.number(arg);
    } else if (arg == "--histogram") {
        const std::string& form = in.value(arg);
        if (form == "binned") {
            match.histogram = NeighbourHistogram::Binned;
        } else if (form == "cumulative") {
            match.histogram = NeighbourHistogram::Cumulative;
        } else {
            in.fail("--histogram is binned or cumulative, not \"" + form + "\"");
        }
    } else {
        // Nothing has been consumed here, so the caller can still try the argument as another
        // option.
        return false;
    }
    return true;
}

void checkMatchSettings(const CommandArguments& in, const MatchSettings& match) {
    // Written as a negated comparison so that NaN fails as well.
    if (!(match.w1 >= 0.0 && match.w2 >= 0.0 && match.w3 >= 0.0)) in.fail("--weights must not be negative");
    if (!(match.T > 0.0)) in.fail("--threshold must be above 0");
}

}  // namespace seedtools
