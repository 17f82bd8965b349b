#pragma once

#include "run_config.h"

#include <string>
#include <utility>
#include <vector>

namespace seedtools {

// Wall-clock seconds of each stage of a run, in the order the stages ran.
struct StageTimes {
    std::vector<std::pair<std::string, double>> seconds;
};

// Runs seeddesc with a parsed configuration; returns the exit status. With
// `times`, the duration of every stage is recorded there.
int runSeeddesc(const RunConfig& config, StageTimes* times = nullptr);

}  // namespace seedtools
