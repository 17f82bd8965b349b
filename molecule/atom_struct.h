#pragma once

#include <array>
#include <string>

namespace seedtools {

// One atom as the PDB, PQR, MOL2 and XLOGP3 readers fill it and the typing
// passes complete it. A plain value: lists of records are copied freely.
//
// A default-constructed record has every field zero or empty (chain
// identifier of character code 0) except `arom`, which starts "not listed"
// (0.1): the aromaticity mapping may run without an XLOGP3 file, and must
// then see a defined value.
struct ATOMStruct {
    std::string recName;    // "ATOM", "HETATM", empty for MOL2 atoms
    int serial = 0;         // atom serial number (MOL2: atom id)
    std::string atmName;
    char altLoc = '\0';
    std::string resName;
    char chainID = '\0';
    int resSeq = 0;         // residue number (MOL2: substructure id)
    char iCode = '\0';
    float x = 0.0f, y = 0.0f, z = 0.0f;  // Angstrom
    float occupancy = 0.0f;
    float tempFactor = 0.0f;
    std::string extra;      // PDB columns 68-70, carried through
    std::string element;    // element symbol, or the whole MOL2 atom type ("C.ar")
    std::string chargeText; // PDB columns 79-80
    float charge = 0.0f;    // PQR charge, e
    float radius = 0.0f;    // PQR radius, Angstrom
    float hbType = 0.0f;    // -1 donor hydrogen, +1 acceptor, 0.1 neither
    float xlogp = 0.0f;     // XLOGP3 hydrophobicity contribution
    float arom = 0.1f;      // 1 aromatic, 0 not aromatic, 0.1 not listed by XLOGP3
    std::array<int, 6> nei{};  // positions of bonded atoms in the same list
    int neiNum = 0;         // entries of `nei` in use
    int atomicNum = 0;      // 101 transition-metal ion, 102 Ca/Na ion, 0 untyped
    int hybrid = 0;         // 0 untyped, 1 sp, 2 sp2, 3 sp3

    // Empty state before a line is parsed. Leaves `xlogp`, `arom` and the
    // `nei` entries alone (neiNum 0 empties the neighbour list).
    void init();
    // Copies the fields a PDB line carries; charge, radius, typing and
    // property values of this record survive.
    int copyATOMFrom(const ATOMStruct& src);
    // The record as one fixed-column PDB line on standard output.
    void ATOMprint() const;
    // The same line as text, line end included.
    std::string pdbLine() const;
};

}  // namespace seedtools
