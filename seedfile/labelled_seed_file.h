#pragma once

#include "labelled_seed.h"

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace seedtools {

// The labelled seed file that seeddesc writes: two header lines, then per
// seed its "SeedNum: " line and its block of labelled lines. Numbers use the
// stream's default format (six significant digits).

// True when the text starts like the labelled form ("Printing Seeds : ").
bool isLabelledSeedText(std::string_view text);
// The same for a stream, read from its start; the stream is left at its start.
bool isLabelledSeedStream(std::istream& in);

// The whole labelled file at `path`. Throws FatalError (status 1) naming the
// file, the line and the fault when it cannot be read or is not sound (see
// readLabelledSeeds). Defined for Number = std::string, double and float.
template <class Number>
LabelledSeedFileOf<Number> readLabelledSeedFile(const std::string& path);

// Parses the labelled form strictly: every label, count and number is checked
// ("nan" and "inf" are not numbers), every seed must carry the same invariant
// slots with the same lengths (the numeric form has one length per block) and
// at least one distance per seed of the file, and nothing but one "Described
// with: " line (writeDescriptionRecord; into header.description) and blank
// lines may follow the last seed. Hands each seed, as soon as it is read, to
// take(seed, header), so that no more than one seed is held here; returns the
// header. Throws FatalError (status 1) naming `source`, the line and the
// fault. Defined for Number = std::string, double and float.
template <class Number>
LabelledHeaderOf<Number> readLabelledSeeds(
    std::istream& in, const std::string& source,
    const std::function<void(LabelledSeedOf<Number>&&, const LabelledHeaderOf<Number>&)>& take);

// The writers do nothing on a stream that is not good (a file that did not
// open); the caller checks the stream afterwards to learn whether everything
// was written. Defined for Number = std::string and double (a float written
// as a double prints the same text).
template <class Number>
void writeLabelledHeader(std::ostream& out, const LabelledHeaderOf<Number>& header);
// The block of seed number `index`, from its "SeedNum: " line on. An unknown
// chain ('\0') of a close atom or residue is written as a blank: the file
// stays text.
template <class Number>
void writeLabelledSeed(std::ostream& out, int index, const LabelledSeedOf<Number>& seed);

// The line after the last seed that records the options the seeds were
// described with: "Described with: " and `options`; nothing when `options` is
// empty, so that a file described without any later option stays as it was.
void writeDescriptionRecord(std::ostream& out, const std::string& options);

}  // namespace seedtools
