#pragma once

#include "process_pdb.h"
#include "surf.h"
#include "surf_vec.h"
#include "volume_dx.h"

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace seedtools {

// Cuts the surface down to the pocket a ligand faces: from a few view points
// inside the ligand, every direction keeps the surface point seen before (or
// less than one x spacing behind) the nearest solvent voxel; a patch is grown
// from the nearest such point over its visible neighbours and widened by one
// layer. Only points within cutoffA (Angstrom) of a view point and of the
// ligand centre take part. The seeds must be re-linked afterwards
// (remapSeeds) before anything uses them.

// A world position in Angstrom.
using WorldPoint = std::array<float, 3>;

// The points the surface is looked at from: with more than 8 ATOM or more
// than 8 HETATM records, the two atoms farthest apart and the atom nearest
// the centre of geometry (getMinCenMax, which prints them to `log`);
// otherwise the centre of geometry alone.
std::vector<WorldPoint> pocketViewPoints(const ProcessPDB& ligand, std::ostream& log);

// `filled` is the solvent mask (not 0 = solvent) on the surface's grid
// counts. Replaces the surface list by the pocket and rebuilds its grid
// table. Ends the run (status -1) when the ligand file holds no ATOM or
// HETATM record, when no surface point faces the ligand, or when the mask
// is not on the surface's grid.
void PocketSurf(SurfVec& surfaces, const std::string& ligandFile, VolumeDX filled, float cutoffA);

// PocketSurf looking from the ligand's centre of geometry alone, rounded to
// the three decimals of a PDB coordinate column. Writes no file.
void PocketSurf_lsc(SurfVec& surfaces, const std::string& ligandFile, VolumeDX filled, float cutoffA);

// The two halves of PocketSurf (and of PocketSurf_lsc), so that the search,
// which only reads the surface points' positions, can run beside work that
// sets their properties: the indices of the pocket's points, each once, in
// the order the pocket list takes them (the view points are printed to `log`,
// and looked from on up to `threads` threads) ...
std::vector<int> findPocket(const SurfVec& surfaces, const std::string& ligandFile, const VolumeDX& filled,
                            float cutoffA, std::ostream& log, int threads);
std::vector<int> findPocket_lsc(const SurfVec& surfaces, const std::string& ligandFile, const VolumeDX& filled,
                                float cutoffA);
// ... and the surface list replaced by copies of those points, properties
// included, with its grid table rebuilt.
void keepPocket(SurfVec& surfaces, const std::vector<int>& pocket);
// The copies keepPocket makes, as a list.
SurfList pocketPoints(const SurfVec& surfaces, const std::vector<int>& pocket);

// The growth step of PocketSurf, on its own for testing against a direct
// transcription. `visible` holds indices into `surfs`, one per direction cell
// held; `starts` are the indices of the nearest of them, all those at the
// smallest distance. For each pocket entry in turn, starting with them: when
// the 3x3x3 block around it (itself included) holds more than two entries of
// the whole visible list, those not yet moved move, in visible-list order, to
// the end of the pocket. The set of points grown does not depend on the order
// of the visible list. Returns the pocket list, which may repeat a start.
std::vector<int> growPocket(const SurfList& surfs, const std::vector<int>& visible,
                            const std::vector<int>& starts);

}  // namespace seedtools
