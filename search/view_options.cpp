/*
 * Turns the arguments of the view command into a ViewOptions and holds the help text. One pass
 * over the arguments fills the options and collects the positional ones; the checks that need the
 * whole command line follow the loop. Files are not touched here: runView later finds default
 * ligands, reads the inputs and refuses unsuitable ones. Messages go through the CommandArguments
 * object, which carries the command's name and its help command.
 */
#include "view_options.h"

#include "command_arguments.h"

namespace seedtools {

// Assigns each option as it comes, so a repeated one keeps its last value. Options and seed files
// may be mixed in any order, but the first seed file is pocket A and the second pocket B.
ViewOptions parseViewOptions(const std::vector<std::string>& args) {
    ViewOptions options;
    std::vector<std::string> positional;
    CommandArguments in(args, "seedsearch view", "seedsearch view --help");
    while (!in.done()) {
        const std::string arg = in.next();
        if (arg == "-h" || arg == "--help") {
            options.help = true;
            // Returns at once, without the checks below, so help works with no seed files or
            // proteins given. The other fields may be unset then, and a caller must test help
            // first.
            return options;
        } else if (arg == "--protein-a") {
            options.proteinA = in.value(arg);
        } else if (arg == "--protein-b") {
            options.proteinB = in.value(arg);
        } else if (arg == "--ligand-a") {
            options.ligandA = in.value(arg);
        } else if (arg == "--ligand-b") {
            // When no ligand is given the field stays empty, which runView takes as a request to
            // look beside the protein file.
            options.ligandB = in.value(arg);
        } else if (arg == "--chains-a") {
            options.chainsA = in.value(arg);
        } else if (arg == "--chains-b") {
            options.chainsB = in.value(arg);
        } else if (arg == "-o") {
            // A prefix, not a folder: "-o out/x" leads to out/x_pairs.tsv, out/x.pml and so on.
            options.outPrefix = in.value(arg);
        } else if (arg == "--no-picture") {
            options.picture = false;
        } else if (arg == "--quick") {
            options.quality = PictureQuality::Quick;
        } else if (readMatchOption(in, arg, options.match)) {
            // The matching options are tried before the unknown-option test below because they
            // start with a dash too. They overwrite the defaults that options.match starts with.
            continue;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" has size 1 and so counts as a positional argument; anything longer that
            // starts with a dash and was not matched above ends here.
            in.fail("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    // Checked after the loop, when all matching options have been read, so their order on the
    // command line does not matter.
    checkMatchSettings(in, options.match);
    // The indexing of positional[0] and positional[1] below relies on this check ending the parse
    // for any other count.
    if (positional.size() != 2) in.fail("view takes two seed files, found " + std::to_string(positional.size()));
    if (options.proteinA.empty() || options.proteinB.empty()) in.fail("view needs --protein-a and --protein-b");
    if (options.outPrefix.empty()) in.fail("view needs -o OUT");
    options.seedsA = positional[0];
    options.seedsB = positional[1];
    return options;
}

std::string viewHelpText() {
    return R"(Usage: seedsearch view A.seed B.seed --protein-a A.pqr|pdb|mol2
                       --protein-b B.pqr|pdb|mol2 -o OUT [options]

Shows one comparison: matches the seeds of pocket A with those of pocket B
(seedmatch's matching, A as its first file), superposes B onto A by the
least-squares fit of the matched seeds' positions (each pair weighted by its
pair term, a better pair counting more) and writes, in A's frame:

  OUT_pairs.tsv       one row per accepted pair: the two seeds (numbered from
                      0 in file order, as seedmatch numbers them), their
                      positions, the pair score and its parts, the distance of
                      the two seeds before and after the superposition, and
                      the residues (chain:name:number) with an atom within
                      4 A of each seed. Comment lines first: the inputs, the
                      RMSD, the pairs within 2 A and the transform
  OUT_superposed.pdb  protein B moved onto protein A
  OUT_ligand_b.pdb    ligand B moved onto protein A (when there is one)
  OUT_seeds.pdb       every seed as a pseudo-atom, one residue per seed
                      (chain A: pocket A, chain B: pocket B, residue number =
                      seed number); B-factor = pair score, an unmatched seed
                      has B-factor 0 and occupancy 0
  OUT.pml             PyMOL script: both proteins, the pocket residues and
                      both ligands as sticks, the seeds coloured by pair
                      score, each pair as a dashed line, a legend in the
                      picture's lower left corner; ends by rendering OUT.png
  OUT.png             the script rendered by `pymol -cq OUT.pml` at
                      1000 x 750, where PyMOL is installed (otherwise a note,
                      and the other files are still written)

The files OUT.pml names are taken from its own folder: run PyMOL there.

A protein file with no atom within 10 A of any seed of its pocket does not
belong to that seed file's grid region and is refused; so is one whose
solvent-accessible surface (atoms grown by 1.4 A; 1.8 A for an atom without
a PQR radius) has fewer than 80 % of the pocket's seeds within 3 A of it,
and a chain file where no atom of its protein lies. An mmCIF file (.cif,
.mmcif) is read from its atom_site table, first model.

Options:
  --protein-a FILE    protein of pocket A (.pdb, .ent, .cif, .mmcif, .pqr
                      or .mol2)
  --protein-b FILE    protein of pocket B
  --ligand-a FILE     ligand of pocket A (.pdb); by default the ligand.pdb
                      beside the protein file (a prepared set's), if any
  --ligand-b FILE     ligand of pocket B, moved with protein B
  --chains-a FILE     the PDB or mmCIF file protein A was prepared from: its
                      residues take that file's chain names, atom by
                      position (a prepared set's protein.pqr holds none)
  --chains-b FILE     the same for protein B
  -o OUT              prefix of the files written (a path)
  --weights W1 W2 W3  as in seedsearch (default 1 1 1)
  --threshold T       as in seedsearch (default 2)
  --histogram H       as in seedsearch (default binned)
  --no-picture        write the script but do not run PyMOL
  --quick             a quicker picture: 800 x 600, no edge smoothing (PyMOL
                      without a window draws only by ray tracing, so this
                      traces fewer rays)
  -h, --help          this text

Exit status: 0 done (also when PyMOL is missing); 1 bad command line,
unreadable input, a refused protein or a failed PyMOL run.
)";
}

}  // namespace seedtools
