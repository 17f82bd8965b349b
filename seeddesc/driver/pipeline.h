#pragma once

#include "run_config.h"

// Runs seeddesc with a parsed configuration; returns the exit status.
int runSeeddesc(const RunConfig& config);
