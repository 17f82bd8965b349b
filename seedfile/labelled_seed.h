#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace seedtools {

// The records of the labelled seed file that seeddesc writes, line for line.
// Number is the type the numbers are held in: std::string keeps them as the
// text wrote them, so that a conversion changes no digit; double and float
// are their values.

// The two header lines: "Printing Seeds : N" and
// "dim nx ny nz del dx  dy dz CenX cx CenY cy CenZ cz".
template <class Number>
struct LabelledHeaderOf {
    int seedCount = 0;
    std::array<int, 3> gridCounts{};  // grid points along x, y, z of the accessibility map
    std::array<Number, 3> spacing{};  // Angstrom
    std::array<Number, 3> centre{};   // Angstrom
    // The options the seeds were described with, from the line "Described
    // with: ..." after the last seed; empty when the file has none (the
    // description as seeddesc makes it without any of the later options).
    std::string description;
};

// One entry under "cAtom: ": chain, residue number, residue name, serial, atom name.
struct CloseAtom {
    char chain = ' ';  // a blank when unknown
    int resSeq = 0;
    std::string resName;
    int serial = 0;
    std::string atomName;
};

// One entry under "cRes: ": chain, residue number, residue name.
struct CloseResidue {
    char chain = ' ';  // a blank when unknown
    int resSeq = 0;
    std::string resName;
};

// One seed's block, from "SeedNum: " to "visHist: " and, in the files written
// with a molecule but without a ligand, the "cAtom: " and "cRes: " lists.
template <class Number>
struct LabelledSeedOf {
    std::array<Number, 3> position{};         // after "EXYZ: "
    int surfaceIndex = 0;                     // after "index: "
    std::array<Number, 3> surfacePosition{};  // after "XYZ: "
    std::array<int, 3> gridPosition{};        // after "ABC: "
    std::vector<Number> properties;           // the "\tk: " lines under "Pro: "
    // Invariant values by slot 0..7 (the "\t" lines under "ProInvs: "); a
    // slot the seed does not carry is empty.
    std::array<std::optional<std::vector<Number>>, 8> invs;
    std::vector<Number> distances;  // the line after "DbtwSeeds: ", without its count
    int nHBD = 0;                   // first number after "HBDA: "
    int nHBA = 0;                   // second number after "HBDA: "
    int nAROM = 0;                  // after "nAROM: "
    std::vector<Number> visHist;    // after "visHist: "
    bool hasCloseLists = false;     // the "cAtom: " and "cRes: " lists follow
    std::vector<CloseAtom> closeAtoms;
    std::vector<CloseResidue> closeResidues;
};

using LabelledSeed = LabelledSeedOf<std::string>;
using LabelledSeedValues = LabelledSeedOf<double>;

// A whole labelled file.
template <class Number>
struct LabelledSeedFileOf {
    LabelledHeaderOf<Number> header;
    std::vector<LabelledSeedOf<Number>> seeds;
};

}  // namespace seedtools
