#pragma once

#include <string>

namespace seedtools {

// Names of the files a run writes: the output prefix followed directly by a
// fixed suffix.
struct OutputNames {
    std::string suDx;     // surface grid (property slot 0)
    std::string viDx;     // visibility grid (slot 4)
    std::string epDx;     // electrostatic potential grid (slot 3)
    std::string hbDx;     // hydrogen-bond grid (slot 5)
    std::string xlogpDx;  // hydrophobicity grid (slot 6)
    std::string aromDx;   // aromaticity grid (slot 7)
    std::string pocDx;    // pocket surface, compacted
    std::string seedDx;   // seed grid
    std::string seedFile; // seed descriptor file
};

OutputNames outputNames(const std::string& prefix);

// Everything a run of seeddesc is told on its command line. Fixed once the
// command line is parsed.
struct RunConfig {
    static constexpr double kDefaultLZDrad = 6.0;  // Angstrom

    std::string smolDx;  // -s: accessibility map, the grid of the whole run
    std::string outPrefix;  // -o
    std::string mol2File;   // -mol2: the molecule whose surface is described

    // Optional inputs; each switch is set when its option was given.
    std::string potDx;  // -d: electrostatic potential map
    bool hasPot = false;
    std::string pdbFile;  // -p: stored, read by no stage
    bool hasPdb = false;
    std::string pqrFile;  // -q
    bool hasPqr = false;
    std::string ligandPdb;  // -l: selects the pocket
    bool hasLigand = false;
    std::string xlogpFile;  // -xlp: XLOGP3 output
    bool hasXlogp = false;
    std::string seedDxInput;  // -sf: never read; the switch ends the run after the property grids
    bool hasSeedDxInput = false;

    float LZDrad = static_cast<float>(kDefaultLZDrad);  // Angstrom, radius of the local descriptors
    int zernikeOrder = 15;
    float surfAtomDist = 3.5f;  // Angstrom, for the selection by surface atoms
    int seedInterval = 5;       // grid steps, for the selection by interval
    int jobs = 1;               // -j: threads of the per-seed and per-point stages; 0: one per core

    bool aromaticity = false;          // -ar
    bool visDescriptors = false;       // -vis
    bool selByAtom = false;            // -psel
    bool selByLattice = false;         // -lat
    bool selClosestLigand = false;     // -lsel
    bool ligandSingleCenter = false;   // -lsc
    bool pocketSizeInterface = false;  // -lcs
    bool writeDx = false;              // -dx
    bool ldx = false;                  // -ldx: stored, read by no stage

    // Angstrom. Follows the default LZDrad, not "-rad": product in double,
    // stored as float.
    float visRadius = static_cast<float>(0.8 * kDefaultLZDrad);

    OutputNames out;
};

}  // namespace seedtools
