/*
 * Writes the PyMOL script that draws two superposed pockets, as a sequence of commands that PyMOL
 * runs from top to bottom. Objects are loaded first, then styled and coloured, then joined by the
 * pair lines; only then is the camera set. The legend follows, since its positions are computed
 * from that camera, and ray tracing and saving come last. File names go through
 * pymolStringLiteral, while the other inserted values are numbers or fixed text.
 */
#include "pymol_script.h"

#include "pymol_text.h"
#include "result_table.h"

namespace seedtools {

namespace {

// For chain 'A' and seed 12 this gives "seeds and chain A and resi 12", so the seeds object must
// carry the seed numbers as residue numbers.
std::string seedSelection(char chain, int seed) {
    return std::string("seeds and chain ") + chain + " and resi " + std::to_string(seed);
}

// The legend's rows, from the top: colours (names PyMOL knows) and text, or
// "scale" for the pair scores' colour scale. Fixed text only: nothing from
// outside reaches the script's Python.
void writeLegend(const PymolScriptFiles& files, double T, int width, int height, std::ostream& out) {
    // Automatic zooming is switched off first, because creating the legend's objects would
    // otherwise move the camera they are placed for. The rows are a Python list, and their
    // positions follow from its length, so a missing ligand row leaves no gap.
    out << "# The legend: pseudo-atoms placed in the camera's frame just behind the\n"
           "# front clipping plane, so that the picture shows them in its lower left\n"
           "# corner in front of the scene (turned by hand, the scene takes them along)\n"
           "set auto_zoom, 0\n"
           "python\n"
           "import math\n"
           "from pymol import cgo, cmd\n"
           "legend_rows = [\n"
           "    ([\"grey70\"], \"protein A, pocket carbons light blue\"),\n"
           "    ([\"wheat\"], \"protein B, pocket carbons light orange\"),\n";
    if (!files.ligandA.empty()) out << "    ([\"magenta\"], \"ligand A\"),\n";
    if (!files.ligandB.empty()) out << "    ([\"brown\"], \"ligand B\"),\n";
    // The visible half height at the legend's depth is depth * tan(field of view / 2), and the
    // width follows from the picture's aspect. One step is 0.075 of the half height: with six rows
    // the top one lies at -0.55 and the last at -0.925 of it. Residue number 100 * row + k keeps
    // the swatches apart, so with both ligands the scale is row 4, residues 400 to 405, with
    // B-factors from 0 to T in fifths. The card lies one step further from the camera than the
    // swatches, whose radius is 0.35 step.
    out << "    (\"scale\", \"seed pair score: 0 (alike) to " << formatNumber(T)
        << "\"),\n"
           "    ([\"grey40\"], \"unmatched seed\"),\n"
           "]\n"
           "view = cmd.get_view()\n"
           "depth = view[15] + 0.5\n"
           "half_height = depth * math.tan(math.radians(cmd.get_setting_float(\"field_of_view\")) / 2.0)\n"
           "half_width = half_height * "
        << width << " / " << height
        << "\n"
           "step = 0.075 * half_height\n"
           "def legend_point(right, up):\n"
           "    # camera frame -> model frame: view[0:9] turns model axes into the camera's\n"
           "    c = (right - view[9], up - view[10], -depth - view[11])\n"
           "    return [view[12 + j] + sum(view[3 * j + i] * c[i] for i in range(3)) for j in range(3)]\n"
           "def behind(right, up):\n"
           "    point = legend_point(right, up)\n"
           "    return [point[j] - step * view[3 * j + 2] for j in range(3)]\n"
           "left = -half_width + step\n"
           "for row, (colours, text) in enumerate(legend_rows):\n"
           "    up = -half_height + step * (len(legend_rows) - row)\n"
           "    swatches = 6 if colours == \"scale\" else 1\n"
           "    for k in range(swatches):\n"
           "        cmd.pseudoatom(\"legend\", pos=legend_point(left + 0.9 * step * k, up), vdw=0.35 * step,\n"
           "                       resi=str(100 * row + k), b=" << formatNumber(T) << " * k / 5.0)\n"
           "        if colours != \"scale\":\n"
           "            cmd.color(colours[0], \"legend and resi %d\" % (100 * row + k))\n"
           "    cmd.pseudoatom(\"legend_text\", pos=legend_point(left + 0.9 * step * swatches, up),\n"
           "                   resi=str(row), label=text)\n"
           "    if colours == \"scale\":\n"
           "        cmd.spectrum(\"b\", \"rainbow\", \"legend and resi %d-%d\" % (100 * row, 100 * row + 5),\n"
           "                     minimum=0, maximum=" << formatNumber(T) << ")\n"
           "# A white card behind the legend, so that the scene does not cross its text\n"
           "top = -half_height + step * (len(legend_rows) + 0.8)\n"
           "right = 0.05 * half_width\n"
           "card = [cgo.BEGIN, cgo.TRIANGLE_STRIP, cgo.COLOR, 1.0, 1.0, 1.0, cgo.NORMAL, view[2], view[5], view[8]]\n"
           "for x, y in ((-half_width, -half_height), (right, -half_height), (-half_width, top), (right, top)):\n"
           "    card += [cgo.VERTEX] + behind(x, y)\n"
           "cmd.load_cgo(card + [cgo.END], \"legend_card\")\n"
           "python end\n"
           "hide everything, legend or legend_text\n"
           "show spheres, legend\n"
           "set sphere_scale, 1, legend\n"
           "show labels, legend_text\n"
           "set label_color, black, legend_text\n"
           "set label_position, (1, 0, 0), legend_text\n"
           "set label_size, 14, legend_text\n\n";
}

}  // namespace

// The order of the blocks matters: selections need the loaded objects, the legend needs the final
// camera, and the picture needs the legend.
void writePymolScript(const PymolScriptFiles& files, const ComparisonView& view, double T, PictureQuality quality,
                      std::ostream& out) {
    const Superposition& fit = view.superposition;
    out << "# seedsearch view: pocket B superposed onto pocket A by its matched seeds\n"
           "# "
        << view.pairs.size() << " matched pairs, RMSD " << formatNumber(fit.rmsdA) << " A, " << fit.pairsWithin2A
        << " pairs within 2 A after the superposition\n"
           "#\n"
           "# Legend\n"
           "#   protein_a   protein A, cartoon in grey, its pocket residues (an atom within\n"
           "#               4 A of one of its seeds) as sticks with light blue carbons\n"
           "#   protein_b   protein B moved onto A, cartoon in wheat, its pocket residues\n"
           "#               as sticks with light orange carbons (hydrogens removed)\n"
           "#   ligand_a    the ligand of pocket A, sticks with magenta carbons\n"
           "#   ligand_b    the ligand of pocket B moved onto A, sticks with brown carbons\n"
           "#   seeds       chain A: pocket A's seeds (larger spheres), chain B: pocket\n"
           "#               B's seeds (smaller spheres). A matched seed is coloured by its\n"
           "#               pair score (B-factor) from blue (0, alike) through green and\n"
           "#               yellow to red ("
        << formatNumber(T)
        << ", the threshold). An unmatched seed (occupancy 0)\n"
           "#               is dark grey\n"
           "#   pairs       one dashed line from each seed of A to the seed of B it is\n"
           "#               matched with\n"
           "#\n"
           "# The files are named relative to this script's folder: run PyMOL there,\n"
           "# e.g. `pymol -cq` with this file's name renders the picture without a\n"
           "# window (PyMOL cuts a file name given to it at a semicolon: rename first).\n\n";

    // The leading slash makes PyMOL run the line as Python, so the name is parsed as a string
    // literal and not as a command argument. No format is given here, which leaves PyMOL to take
    // it from the name's ending.
    out << "/cmd.load(" << pymolStringLiteral(files.proteinA, "the file name") << ", \"protein_a\")\n";
    // Both are PDB files whatever their names end in.
    out << "/cmd.load(" << pymolStringLiteral(files.superposed, "the file name") << ", \"protein_b\", format=\"pdb\")\n";
    out << "/cmd.load(" << pymolStringLiteral(files.seeds, "the file name") << ", \"seeds\", format=\"pdb\")\n";
    if (!files.ligandA.empty()) {
        // This is the user's own file, so its ending decides the format, unlike ligand B below.
        out << "/cmd.load(" << pymolStringLiteral(files.ligandA, "the file name") << ", \"ligand_a\")\n";
    }
    if (!files.ligandB.empty()) {
        out << "/cmd.load(" << pymolStringLiteral(files.ligandB, "the file name") << ", \"ligand_b\", format=\"pdb\")\n";
    }
    out << '\n';

    // Hydrogens go before the pockets are selected, so the 4 A distance is measured from the
    // remaining atoms; byres then widens each hit to its whole residue. Hiding everything drops
    // PyMOL's default display, so only what is shown below appears. Carbons get the pocket's
    // colour and the other elements their usual ones, which is why the two colour commands select
    // opposite sets.
    out << "remove hydro\n"
           "hide everything\n"
           "bg_color white\n"
           "set ray_opaque_background, 1\n"
           "set ray_shadows, 0\n"
           "show cartoon, protein_a or protein_b\n"
           "color grey70, protein_a\n"
           "color wheat, protein_b\n"
           "select pocket_a, byres (protein_a within 4 of (seeds and chain A))\n"
           "select pocket_b, byres (protein_b within 4 of (seeds and chain B))\n"
           "show sticks, pocket_a or pocket_b\n"
           "color lightblue, pocket_a and elem C\n"
           "color lightorange, pocket_b and elem C\n"
           "color atomic, (pocket_a or pocket_b) and not elem C\n";
    // Holds a reference to a name in `files`, so no string is copied; the entries live only as
    // long as the loop below.
    struct Ligand {
        const std::string& file;
        const char* object;
        const char* carbons;
    };
    for (const Ligand& ligand : {Ligand{files.ligandA, "ligand_a", "magenta"}, Ligand{files.ligandB, "ligand_b", "brown"}}) {
        if (ligand.file.empty()) continue;
        out << "show sticks, " << ligand.object << "\ncolor " << ligand.carbons << ", " << ligand.object
            << " and elem C\ncolor atomic, " << ligand.object << " and not elem C\n";
    }
    // Occupancy marks the match: an unmatched seed has 0, so a cut at 0.5 separates the two
    // groups. The spectrum is pinned to 0 and T instead of the scores present, so that a colour
    // means the same score here and in the legend.
    out <<            "show spheres, seeds\n"
           "set sphere_scale, 0.3, seeds and chain A\n"
           "set sphere_scale, 0.2, seeds and chain B\n"
           "color grey40, seeds and q < 0.5\n"
           "spectrum b, rainbow, seeds and q > 0.5, minimum=0, maximum="
        << formatNumber(T) << "\n\n";

    // Every line names the same object, "pairs", so the dashes gather in one object that the
    // settings below style together.
    for (const ViewPair& pair : view.pairs) {
        out << "distance pairs, " << seedSelection('A', pair.seedA) << ", " << seedSelection('B', pair.seedB) << '\n';
    }
    // Without a pair the object was never created, and the command would name something PyMOL does
    // not know.
    if (!view.pairs.empty()) out << "hide labels, pairs\n";
    // Orienting and zooming on the seeds fixes the final camera; a command that moves it after the
    // legend is placed would push the legend out of its corner.
    out << "set dash_color, black\n"
           "set dash_gap, 0.2\n"
           "set dash_radius, 0.08\n"
           "deselect\n"
           "orient seeds\n"
           "zoom seeds, 6\n\n";

    const bool quick = quality == PictureQuality::Quick;
    // Both sizes have the same shape, 1000 / 750 = 800 / 600 = 4 / 3, so the legend fills the same
    // share of either picture.
    const int width = quick ? kQuickPictureWidth : kPictureWidth;
    const int height = quick ? kQuickPictureHeight : kPictureHeight;
    // The size passed here must be the one given to ray below, since the legend's left edge is
    // computed from it.
    writeLegend(files, T, width, height, out);
    // Smoothing multiplies the rays of every pixel.
    if (quick) out << "set antialias, 0\n";
    // The image has to be traced before cmd.png, which then saves it at this size.
    out << "ray " << width << ", " << height << '\n';
    out << "/cmd.png(" << pymolStringLiteral(files.picture, "the file name") << ")\n";
}

}  // namespace seedtools
