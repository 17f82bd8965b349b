#pragma once

#include "labelled_seed.h"
#include "seed_record.h"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace seedtools {

// The numeric seed file that seedmatch reads: a header line
// "N d0 d1 d2 d3 d4 d5" (seed count and the length of each invariant block),
// then per seed the line "x y z", six lines "slot count values...", the line
// "nHBD nHBA nAROM" and the line "M distances...".

// The seeds of the numeric file at `path`, in file order, without their
// neighbour-distance histograms. Throws FatalError (status 1) naming the file,
// the line and the fault when the file cannot be read, ends early, holds a
// token that is not the number expected ("nan" and "inf" are not numbers), a
// seed with fewer distances than the file has seeds, or anything after the
// last seed the header counts.
std::vector<SEED> readNumericSeedFile(const std::string& path);
// The same from a stream, appended to `seeds` (left as it was on a refusal);
// `source` names the stream in messages and `expectedSize`, when known, the
// number of bytes to come.
void readNumericSeeds(std::istream& in, const std::string& source, std::vector<SEED>& seeds,
                      std::size_t expectedSize = 0);

// The numeric record of a labelled seed: block k is slot kNumericBlockSlots[k],
// empty where the seed lacks that slot; no histogram.
SEED numericSeedOf(LabelledSeedValues&& labelled);

// The numeric form of labelled seeds, their numbers copied digit for digit. A
// slot that the seeds lack becomes a block of length 0.
void writeNumericSeeds(const std::vector<LabelledSeed>& seeds, std::ostream& out);

// seedconvert: the labelled file at `labelledPath` written in the numeric form
// to `numericPath`, one seed at a time. The file is replaced only once the
// whole input has proved sound; an earlier file stays otherwise. Throws
// FatalError (status 1) when the input cannot be read or is not a sound
// labelled file, or when the output cannot be written.
void convertLabelledSeedFile(const std::string& labelledPath, const std::string& numericPath);

}  // namespace seedtools
