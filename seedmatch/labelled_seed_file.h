#pragma once

#include <array>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// What the comparison needs of one seed of the labelled form that seeddesc
// writes. With Number = std::string the numbers are kept as the labelled text
// wrote them, so that a conversion changes no digit; with Number = double they
// are the values, read straight from the text.
template <class Number>
struct LabelledSeedOf {
    std::array<Number, 3> position;  // after "EXYZ: "
    // Invariant values by slot 0..7; a slot the seed does not carry is empty.
    std::array<std::optional<std::vector<Number>>, 8> invs;
    int nHBD = 0;                    // first number after "HBDA: "
    int nHBA = 0;                    // second number after "HBDA: "
    int nAROM = 0;                   // after "nAROM: "
    std::vector<Number> distances;   // the line after "DbtwSeeds: ", without its count
};
using LabelledSeed = LabelledSeedOf<std::string>;
using LabelledSeedValues = LabelledSeedOf<double>;

// True when the text starts like the labelled form ("Printing Seeds : ").
bool isLabelledSeedText(std::string_view text);
// The same for a stream, read from its start; the stream is left at its start.
bool isLabelledSeedStream(std::istream& in);

// Parses the labelled form strictly: every label, count and number is checked,
// every seed must carry the same invariant slots with the same lengths (the
// numeric form has one length per block) and at least one distance per seed
// of the file. Hands each seed, as soon as it is read, to take(seed, number of
// seeds in the file), so that no more than one seed is held here. Throws
// SeedmatchError naming `source`, the line and the fault. Defined for
// Number = std::string and double.
template <class Number>
void readLabelledSeeds(std::istream& in, const std::string& source,
                       const std::function<void(LabelledSeedOf<Number>&&, int)>& take);

// All seeds at once, the numbers as written.
std::vector<LabelledSeed> readLabelledSeeds(std::istream& in, const std::string& source);

// The slot of the labelled form that numeric block k carries: shape,
// electrostatic potential, visibility, hydrogen bonding, hydrophobicity,
// aromaticity.
constexpr std::array<int, 6> kNumericBlockSlots = {0, 3, 4, 5, 6, 7};

// Writes the numeric form: a header line "N d0 d1 d2 d3 d4 d5", then per seed
// the line "x y z", six lines "slot count values...", the line
// "nHBD nHBA nAROM" and the line "M distances...". A slot that the seeds lack
// becomes a block of length 0.
void writeNumericSeeds(const std::vector<LabelledSeed>& seeds, std::ostream& out);

// seedconvert: the labelled file at `labelledPath` written in the numeric form
// to `numericPath`, one seed at a time. The file is replaced only once the
// whole input has proved sound; an earlier file stays otherwise. Throws
// SeedmatchError when the input cannot be read or is not a sound labelled
// file, FatalError (status 1) when the output cannot be written.
void convertLabelledSeedFile(const std::string& labelledPath, const std::string& numericPath);
