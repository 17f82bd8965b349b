#pragma once

#include "comparison_view.h"

#include <ostream>
#include <string>

namespace seedtools {

// The files a view's PyMOL script loads and writes, as the script names
// them: relative to the script's folder, where PyMOL is to be run.
struct PymolScriptFiles {
    std::string proteinA;    // the first pocket's protein file, as given
    std::string superposed;  // OUT_superposed.pdb
    std::string seeds;       // OUT_seeds.pdb
    std::string ligandA;     // the first pocket's ligand file, as given; empty: none
    std::string ligandB;     // OUT_ligand_b.pdb; empty: none
    std::string picture;     // OUT.png
};

// How the picture is drawn. PyMOL without a window draws only by ray
// tracing: Quick traces fewer rays (800 x 600, no smoothing of edges). Both
// draw the cartoons opaque: a transparent one traces every ray behind it
// again, which cost a third of the full picture's time.
enum class PictureQuality { Full, Quick };

// Picture size of the full rendering, in pixels.
constexpr int kPictureWidth = 1000;
constexpr int kPictureHeight = 750;
constexpr int kQuickPictureWidth = 800;
constexpr int kQuickPictureHeight = 600;

// OUT.pml: loads protein A, the superposed protein B, the ligands and the
// seeds; shows both proteins as cartoons, the residues within 4 A of each
// pocket's seeds and the ligands as sticks; colours the matched seeds by pair
// score from 0 to the threshold `T` and the unmatched ones grey; draws each
// matched pair as a dashed line; sets the view on the seeds; draws the legend
// (also in the script's comments) in the picture's lower left corner; then
// ray-traces at 1000 x 750 (Quick: as said above) and writes the picture. File names go
// to PyMOL's Python (cmd.load, cmd.png) only as the string literals of
// pymol_text.h, and no comment holds text from outside. Throws FatalError
// when a name cannot be written safely.
void writePymolScript(const PymolScriptFiles& files, const ComparisonView& view, double T, PictureQuality quality,
                      std::ostream& out);

}  // namespace seedtools
