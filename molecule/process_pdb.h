#pragma once

#include "atom_struct.h"

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace seedtools {

// One molecular structure: ATOM and HETATM records, lookup tables by serial
// and residue number, and the box and centre of the last fixed-column read.
// A second read into a structure that already holds more than one record of
// a kind merges that kind by position instead of appending.
//
// Readers report a file they cannot open on standard output and return -1;
// the structure is then unchanged. Every reader refuses an atom line whose
// coordinates are missing, incomplete or not finite numbers (FatalError,
// status 1, naming file and line): the PDB and PQR readers their ATOM and
// HETATM lines, the MOL2 reader the lines its atom count promises.
class ProcessPDB {
public:
    std::vector<ATOMStruct> atoms;
    std::vector<ATOMStruct> hetatms;
    // Box and centre of geometry of the records kept by the most recent
    // ReadPDB or ReadPQR_detail; Angstrom.
    float minXYZ[3] = {0.0f, 0.0f, 0.0f};
    float maxXYZ[3] = {0.0f, 0.0f, 0.0f};
    float cog[3] = {0.0f, 0.0f, 0.0f};
    // Snapshots of ATOM records appended by the fixed-column readers, by
    // serial number and by residue number (last one wins).
    std::map<int, ATOMStruct> atomTable;
    std::map<int, ATOMStruct> residueTable;

    // Fixed-column PDB; 1 when read.
    int ReadPDB(const std::string& path);
    // Fixed-column PQR (charge in columns 55-62, radius 63-69); 1 when read.
    int ReadPQR_detail(const std::string& path);
    // Blank-separated PQR, with or without a chain before the residue number;
    // 0 when read. Into a structure that holds atoms already, matched lines
    // only add charge and radius.
    int ReadPQR(const std::string& path);
    // What ReadPQR does with a file's records, from records read already
    // (a fresh structure's ATOM and HETATM lists, in file order).
    void takePQRRecords(std::vector<ATOMStruct> atomRecords, std::vector<ATOMStruct> hetatmRecords);
    // Atoms and bonds of the first molecule of a Tripos MOL2 file; the number
    // of bonds, or 0 when the file has no bond section.
    int ReadMOL2(const std::string& path);
    // Per-atom hydrophobicity contributions and aromatic types printed by
    // XLOGP3, matched by serial number; 0 when read.
    int Read_XlogP(const std::string& path);

    // The atom and residue table entries of each atom take the chain, residue
    // name and residue number of the source's record at the same position
    // (within 0.0001 Angstrom on every axis; the first ATOM, then HETATM,
    // record when several are). The atom lists are unchanged: the tables only
    // name what the seed file lists.
    void nameTablesFrom(const ProcessPDB& source);

    // Position of the first record within 0.0001 Angstrom on every axis, -1
    // when there is none.
    static int searchXYZ(float x, float y, float z, const std::vector<ATOMStruct>& list);

    std::vector<ATOMStruct> getATOM() const { return atoms; }
    std::vector<ATOMStruct> getHETATM() const { return hetatms; }
    int ATOMsize() const { return static_cast<int>(atoms.size()); }
    int HETATMsize() const { return static_cast<int>(hetatms.size()); }
    int size() const { return ATOMsize() + HETATMsize(); }
    void getMin(float& x, float& y, float& z) const;
    void getMax(float& x, float& y, float& z) const;
    void getCOG(float& x, float& y, float& z) const;
    // Appends the two atoms farthest apart, then the atom nearest `cog`, and
    // prints them to `log`; returns the size of vx, or 0 when both lists hold
    // fewer than 5 records.
    int getMinCenMax(std::vector<float>& vx, std::vector<float>& vy, std::vector<float>& vz,
                     std::ostream& log) const;
    int getMinCenMax(std::vector<float>& vx, std::vector<float>& vy,
                     std::vector<float>& vz) const;
    void printPDB() const;

    // Typing of `atoms` from the MOL2 atom types and bonds, in the order
    // elements, hybridisation, hydrogen-bond roles.
    void AssignLigandProperties();
    int AssignElements();
    int AssignHybrid();
    void AssignDonorAcceptor();

private:
    enum class Columns { PDB, PQR };
    int readFixedColumns(const std::string& path, const char* cannotOpen, Columns layout);
};

}  // namespace seedtools
