#include "pymol_script.h"

#include "pymol_text.h"
#include "result_table.h"

namespace seedtools {

namespace {

std::string seedSelection(char chain, int seed) {
    return std::string("seeds and chain ") + chain + " and resi " + std::to_string(seed);
}

}  // namespace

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

    out << "/cmd.load(" << pymolStringLiteral(files.proteinA, "the file name") << ", \"protein_a\")\n";
    // Both are PDB files whatever their names end in.
    out << "/cmd.load(" << pymolStringLiteral(files.superposed, "the file name") << ", \"protein_b\", format=\"pdb\")\n";
    out << "/cmd.load(" << pymolStringLiteral(files.seeds, "the file name") << ", \"seeds\", format=\"pdb\")\n\n";

    out << "remove hydro\n"
           "hide everything\n"
           "bg_color white\n"
           "set ray_opaque_background, 1\n"
           "set ray_shadows, 0\n"
           "show cartoon, protein_a or protein_b\n"
           "set cartoon_transparency, 0.5\n"
           "color grey70, protein_a\n"
           "color wheat, protein_b\n"
           "select pocket_a, byres (protein_a within 4 of (seeds and chain A))\n"
           "select pocket_b, byres (protein_b within 4 of (seeds and chain B))\n"
           "show sticks, pocket_a or pocket_b\n"
           "color lightblue, pocket_a and elem C\n"
           "color lightorange, pocket_b and elem C\n"
           "color atomic, (pocket_a or pocket_b) and not elem C\n"
           "show spheres, seeds\n"
           "set sphere_scale, 0.3, seeds and chain A\n"
           "set sphere_scale, 0.2, seeds and chain B\n"
           "color grey40, seeds and q < 0.5\n"
           "spectrum b, rainbow, seeds and q > 0.5, minimum=0, maximum="
        << formatNumber(T) << "\n\n";

    for (const ViewPair& pair : view.pairs) {
        out << "distance pairs, " << seedSelection('A', pair.seedA) << ", " << seedSelection('B', pair.seedB) << '\n';
    }
    if (!view.pairs.empty()) out << "hide labels, pairs\n";
    out << "set dash_color, black\n"
           "set dash_gap, 0.2\n"
           "set dash_radius, 0.08\n"
           "deselect\n"
           "orient seeds\n"
           "zoom seeds, 6\n\n";

    if (quality == PictureQuality::Quick) {
        // Transparency and smoothing multiply the rays of every pixel.
        out << "set cartoon_transparency, 0\n"
               "set antialias, 0\n"
               "ray "
            << kQuickPictureWidth << ", " << kQuickPictureHeight << '\n';
    } else {
        out << "ray " << kPictureWidth << ", " << kPictureHeight << '\n';
    }
    out << "/cmd.png(" << pymolStringLiteral(files.picture, "the file name") << ")\n";
}

}  // namespace seedtools
