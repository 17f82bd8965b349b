#pragma once

#include "seed_record.h"

#include <istream>
#include <string>
#include <vector>

// Appends the seeds of the named file, in file order, to `seeds` and gives
// each its neighbour-distance histogram. The file is either the numeric seed
// form or the labelled form that seeddesc writes (recognised by its first
// line and converted in memory). Throws SeedmatchError, naming the file and
// what is wrong, when the file cannot be opened, ends or breaks before its
// seeds are read, or holds a seed with fewer distances than the file has
// seeds; `seeds` is then left as it was.
void readSeed(const char* fileName, std::vector<SEED>& seeds);

// The whole content of a seed file; throws SeedmatchError when it cannot be
// opened or read.
std::string readSeedFileText(const std::string& path);

// The numeric form from a stream; `source` names the stream in messages.
void readNumericSeeds(std::istream& in, const std::string& source, std::vector<SEED>& seeds);
