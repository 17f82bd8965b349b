#pragma once

#include "seed_record.h"

#include <fstream>
#include <istream>
#include <string>
#include <vector>

// Appends the seeds of the named file, in file order, to `seeds` and gives
// each its neighbour-distance histogram. The file is either the numeric seed
// form or the labelled form that seeddesc writes (recognised by its first
// line and read one seed at a time). Throws SeedmatchError, naming the file and
// what is wrong, when the file cannot be opened, ends or breaks before its
// seeds are read, or holds a seed with fewer distances than the file has
// seeds; `seeds` is then left as it was.
void readSeed(const char* fileName, std::vector<SEED>& seeds);

// The seed file opened for reading; throws SeedmatchError when it cannot be
// opened or is a folder.
std::ifstream openSeedFile(const std::string& path);

// The numeric form from a stream; `source` names the stream in messages.
void readNumericSeeds(std::istream& in, const std::string& source, std::vector<SEED>& seeds);
