"""Residue and element names that decide what a preparation keeps."""

WATER_NAMES = {"HOH", "WAT", "H2O", "DOD", "TIP", "TIP3", "SOL"}
# Terminal caps: pdb2pqr's AMBER set cannot charge them (their sum is not integral).
CAP_NAMES = {"ACE", "NME", "NH2", "NMA"}
METAL_ELEMENTS = {"LI", "NA", "K", "RB", "CS", "BE", "MG", "CA", "SR", "BA", "AL", "GA",
                  "V", "CR", "MN", "FE", "CO", "NI", "CU", "ZN", "MO", "W", "RU", "RH",
                  "PD", "AG", "CD", "PT", "AU", "HG", "PB", "TL", "Y", "LA", "CE", "SM",
                  "EU", "GD", "TB", "YB", "LU"}
# Residue names the AMBER set of pdb2pqr can charge (amino acids with their
# protonation variants, nucleotides).
FORCE_FIELD_RESIDUES = {
    "ALA", "ARG", "ASN", "ASP", "CYS", "GLN", "GLU", "GLY", "HIS", "ILE", "LEU", "LYS",
    "MET", "PHE", "PRO", "SER", "THR", "TRP", "TYR", "VAL", "ASH", "CYX", "CYM", "GLH",
    "HID", "HIE", "HIP", "HSD", "HSE", "HSP", "LYN", "TYM", "DA", "DC", "DG", "DT", "A",
    "C", "G", "U", "RA", "RC", "RG", "RU"}
