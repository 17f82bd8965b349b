#pragma once

#include <array>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// What the numeric seed form needs of one seed of the labelled form that
// seeddesc writes. Numbers are kept as the labelled text wrote them, so that
// the conversion changes no digit.
struct LabelledSeed {
    std::array<std::string, 3> position;  // after "EXYZ: "
    // Invariant values by slot 0..7; a slot the seed does not carry is empty.
    std::array<std::optional<std::vector<std::string>>, 8> invs;
    int nHBD = 0;                          // first number after "HBDA: "
    int nHBA = 0;                          // second number after "HBDA: "
    int nAROM = 0;                         // after "nAROM: "
    std::vector<std::string> distances;    // the line after "DbtwSeeds: ", without its count
};

// True when the text starts like the labelled form ("Printing Seeds : ").
bool isLabelledSeedText(std::string_view text);

// Parses the labelled form strictly: every label, count and number is checked,
// every seed must carry the same invariant slots with the same lengths (the
// numeric form has one length per block) and at least one distance per seed
// of the file. Throws SeedmatchError naming `source`, the line and the fault.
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
// to `numericPath`. Throws SeedmatchError when a file cannot be read or
// written or the input is not a sound labelled file.
void convertLabelledSeedFile(const std::string& labelledPath, const std::string& numericPath);
