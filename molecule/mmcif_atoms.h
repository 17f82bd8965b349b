#pragma once

#include "atom_struct.h"

#include <istream>
#include <string>
#include <vector>

namespace seedtools {

// The atoms of an mmCIF file's atom_site table, first model only, in file
// order, of each alternate location the first (none or 'A', as the PDB
// reader keeps), with the fields a PDB line gives: the author's chain, residue
// number, residue and atom names where the file has them (the label_ ones
// otherwise), so that residues read as in the PDB file of the same entry.
// Quoted values ('O5''' or "O5'") and text fields between lines starting with
// ';' are read as mmCIF writes them; '.' and '?' are missing values.
// Throws FatalError (status 1, on standard error) naming `path` and the line
// of a fault: no atom_site table, a column it needs missing, a row cut short,
// a number that is not one, or a chain name longer than the one character a
// PDB line holds.
std::vector<ATOMStruct> readMmcifAtoms(std::istream& in, const std::string& path);

}  // namespace seedtools
