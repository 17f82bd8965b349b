#pragma once

#include <array>

namespace seedtools {

// XLOGP3 atom types of aromatic atoms, compared whole and case-sensitively
// with the type column of an XLOGP3 atom line.
inline constexpr std::array<const char*, 17> XlogP_arom_type = {
    "C.ar.h.X", "C.ar.h",  "C.ar.ar",     "C.ar.(-X).X", "C.ar.(-X)",  "C.ar.X",
    "C.ar",     "N.ar.X2", "N.ar.X",      "N.ar",        "N.ar.h.X",   "N.ar.h",
    "N.ar.X2.(2)", "N.ar.X.(2)", "N.ar.(2)", "O.ar",     "S.ar"};

}  // namespace seedtools
