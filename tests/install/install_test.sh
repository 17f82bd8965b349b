#!/usr/bin/env bash
# make install's copy, used from a folder that is not the repository: every
# program and script answers, the manual pages open, and the demo runs from
# the installed commands alone.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR SCRATCH_DIR
set -euo pipefail
build=$1 source=$2 scratch=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch/elsewhere"
cmake --install "$build" --prefix "$scratch/prefix" > "$scratch/install.log"
# Moved after the install: nothing may lean on the prefix it was installed to.
mv "$scratch/prefix" "$scratch/moved"
prefix=$scratch/moved
cd "$scratch/elsewhere"
export PATH="$prefix/bin:$PATH"

version=$(head -n 1 "$source/VERSION")
for program in seeddesc seedmatch seedconvert seedsearch seedpockets; do
  [ "$(command -v "$program")" = "$prefix/bin/$program" ] || fail "$program is not installed"
  out=$("$program" --version) || fail "$program --version ended with status $?"
  [[ $out =~ ^$program\ $version\ \(commit\ [0-9a-f]{12}(-dirty)?\)$|^$program\ $version\ \(commit\ unknown\)$ ]] ||
    fail "$program --version: $out"
  "$program" --help > /dev/null || fail "$program --help ended with status $?"
  [ -s "$prefix/share/man/man1/$program.1" ] || fail "no manual page for $program"
  man -l "$prefix/share/man/man1/$program.1" 2>/dev/null | grep -q "$program" || fail "the page of $program does not open"
done
for script in prepare compare evaluate devset; do
  seeddesc-$script --help > help.txt || fail "seeddesc-$script --help ended with status $?"
  grep -qi "usage" help.txt || fail "seeddesc-$script --help: $(head -n 2 help.txt)"
  [ -s "$prefix/share/man/man1/seeddesc-$script.1" ] || fail "no manual page for seeddesc-$script"
done
ln -s "$prefix/share/seeddesc-tools/scripts/installed_command" seeddesc-nothing
! ./seeddesc-nothing 2> err.txt || fail "an unknown command ran"
grep -q "no command seeddesc-nothing" err.txt || fail "unknown command: $(cat err.txt)"

# The quick start: the demo's files land in the folder it is started from.
seeddesc-demo > demo.log 2>&1 || { cat demo.log; fail "seeddesc-demo ended with status $?"; }
for file in fkbp_1d7h_dmso/pocket.seed fkbp_1d7i_dss/pocket.seed view/fkbp.pml; do
  [ -s "seeddesc-demo/$file" ] || fail "the demo wrote no seeddesc-demo/$file"
done
# The installed seeddesc describes as the built one does.
cmp -s "seeddesc-demo/fkbp_1d7h_dmso/pocket.seed" <("$build/seeddesc/seeddesc" \
  -s "$source/examples/fkbp_1d7h_dmso/protein_smol.dx.gz" -d "$source/examples/fkbp_1d7h_dmso/protein_pot.dx.gz" \
  -mol2 "$source/examples/fkbp_1d7h_dmso/protein.mol2" -q "$source/examples/fkbp_1d7h_dmso/protein.pqr" \
  -l "$source/examples/fkbp_1d7h_dmso/ligand.pdb" -vis -o "$scratch/direct" > /dev/null && cat "$scratch/direct.seed") ||
  fail "the installed demo's pocket differs from the build's"

# The workflow, from the installed tree, plans the bundled structures.
if command -v snakemake > /dev/null; then
  examples=$prefix/share/seeddesc-tools/examples
  printf 'name\tpdb\tligand_residue\tchain\tresseq\twhole\tprepared\n' > table.tsv
  printf 'dmso\t\t\t\t\t\t%s\ndss\t\t\t\t\t\t%s\n' "$examples/fkbp_1d7h_dmso" "$examples/fkbp_1d7i_dss" >> table.tsv
  seeddesc-workflow -n --cores 1 --directory "$scratch/elsewhere/wf" \
    --config structures="$scratch/elsewhere/table.tsv" > wf.log 2>&1 ||
    { tail -n 20 wf.log; fail "seeddesc-workflow -n ended with status $?"; }
else
  echo "snakemake is not installed: the installed workflow is not tried"
fi
echo "installed copy works from $scratch/elsewhere"
