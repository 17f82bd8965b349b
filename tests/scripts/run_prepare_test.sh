#!/usr/bin/env bash
# Whole runs of scripts/prepare and scripts/compare on HIV-1 protease with the
# inhibitor VX-478 (tests/data/scripts/1hpv.pdb), with the real pdb2pqr, APBS
# and Open Babel.
# usage: run_prepare_test.sh SEEDDESC SEEDMATCH SOURCE_DIR WORK_DIR
# Exit status 77 (skipped) when one of the outside programs is not installed.
set -u

seeddesc=$1
seedmatch=$2
source_dir=$3
work=$4

for program in pdb2pqr apbs obabel python3; do
  if ! command -v "$program" >/dev/null 2>&1; then
    echo "SKIPPED: $program is not installed (Debian packages pdb2pqr apbs openbabel python3)"
    exit 77
  fi
done
if ! /usr/bin/python3 -c "import pdbfixer" >/dev/null 2>&1; then
  echo "SKIPPED: /usr/bin/python3 cannot import pdbfixer (Debian package python3-pdbfixer)"
  exit 77
fi

pdb=$source_dir/tests/data/scripts/1hpv.pdb
prepare=$source_dir/scripts/prepare
compare=$source_dir/scripts/compare
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
first_line_of() {  # first line of file $2 that starts with $1
  grep -m1 "^$1" "$2"
}

rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

# -- A residue that the file does not hold is refused and leaves no output set.
if "$prepare" "$pdb" "$work/none" --ligand-residue NOP >"$work/none.out" 2>"$work/none.err"; then
  fail "prepare accepted a missing ligand residue"
fi
grep -qF "prepare: error: no HETATM records of residue NOP in $pdb (its HETATM residues other than water: 478 chain ' ' 200)" \
  "$work/none.err" || fail "no clear message for a missing ligand residue: $(cat "$work/none.err")"
[ "$(ls -A "$work/none")" = "prepare-failed.log" ] ||
  fail "a refused run left more than its log: $(ls -A "$work/none")"

# -- A run cancelled with SIGTERM, as a batch system cancels a job, once its
#    repair is written: OUTDIR holds only the failure log, which says so.
"$prepare" "$pdb" "$work/stopped" --ligand-residue 478 >"$work/stopped.out" 2>"$work/stopped.err" &
running=$!
for _ in $(seq 1200); do
  compgen -G "$work/stopped/.prepare-*/repaired.pdb" >/dev/null && break
  sleep 0.1
done
kill -TERM "$running"
if wait "$running"; then
  fail "a cancelled run ended with status 0"
fi
[ "$(ls -A "$work/stopped")" = "prepare-failed.log" ] ||
  fail "a cancelled run left more than its log: $(ls -A "$work/stopped")"
grep -q "^FAILED: interrupted" "$work/stopped/prepare-failed.log" ||
  fail "the log of a cancelled run does not say so: $(tail -2 "$work/stopped/prepare-failed.log")"

# -- The same pocket twice: once cut out of the protein file by residue name,
#    once from a ligand file cut here with awk. Both routes must give the same
#    inputs, hence identical seed files and a report of zero distances.
awk 'substr($0, 1, 6) == "HETATM" && substr($0, 18, 3) == "478"' "$pdb" >"$work/vx478.pdb"
centre=$(awk '{ x += substr($0, 31, 8); y += substr($0, 39, 8); z += substr($0, 47, 8); n++ }
              END { printf "%.3f %.3f %.3f", x / n, y / n, z / n }' "$work/vx478.pdb")
out=$work/cmp
if ! "$compare" --seeddesc "$seeddesc" --seedmatch "$seedmatch" --out "$out" \
    "$pdb" --ligand-residue 478 --chain "" "$pdb" --ligand "$work/vx478.pdb" \
    >"$work/report.txt" 2>"$work/compare.err"; then
  fail "compare failed: $(tail -5 "$work/compare.err")"
fi
for side in a b; do
  dir=$out/$side
  for file in protein.pqr protein_smol.dx.gz protein_pot.dx.gz protein.mol2 ligand.pdb apbs.in \
              prepare.log 1hpv.seed; do
    [ -s "$dir/$file" ] || fail "$side: no $file"
  done
  [ -z "$(find "$dir" -name '.prepare-*')" ] || fail "$side: a work folder was left behind"
  atoms=$(grep -c '^ATOM' "$dir/protein.pqr")
  grep -q "^MOL2 check: $atoms of $atoms MOL2 atoms lie on a PQR atom within 0.0001 A" \
    "$dir/prepare.log" || fail "$side: MOL2 check of $atoms atoms not passed"
  # Blank-separated without a chain column: ten fields per atom line.
  awk '/^ATOM/ && NF != 10 { bad++ } END { exit bad > 0 }' "$dir/protein.pqr" ||
    fail "$side: protein.pqr lines without exactly ten fields"
  [ "$(first_line_of '    dime' "$dir/apbs.in")" = "    dime 97 97 97" ] ||
    fail "$side: apbs.in grid is not 97^3"
  [ "$(first_line_of '    fgcent' "$dir/apbs.in")" = "    fgcent $centre" ] ||
    fail "$side: grid not centred on the ligand ($centre)"
  [ "$(zcat "$dir/protein_pot.dx.gz" | first_line_of 'object 1' -)" = \
    "object 1 class gridpositions counts 97 97 97" ] || fail "$side: potential map not 97^3"
  seeds=$(first_line_of 'Printing Seeds : ' "$dir/1hpv.seed" | awk '{ print $4 }')
  [ "${seeds:-0}" -ge 1 ] || fail "$side: the seed file holds no seed"
done
diff <(grep '^HETATM' "$out/a/ligand.pdb") "$work/vx478.pdb" >/dev/null ||
  fail "the ligand cut by residue differs from the file's 478 records"
cmp -s "$out/a/protein.pqr" "$out/b/protein.pqr" || fail "the two routes gave different PQR files"
summary=$(tail -n 1 "$work/report.txt")
case $summary in
  "SUM:  0.000 AVG:  0.000 avgRP:  0.000 navgRP:  0.000 AVGSd:  0.000  0.000  0.000  0.000  0.000  0.000") ;;
  *) fail "report summary of one pocket against itself: $summary" ;;
esac
pairs=$(awk 'NF == 13 && $1 == $2' "$work/report.txt" | wc -l)
[ "$pairs" -eq "${seeds:-0}" ] || fail "$pairs of ${seeds:-0} seeds paired with themselves"
cmp -s "$work/report.txt" "$out/report.txt" || fail "compare did not keep its report"

# -- A refused run over a complete set leaves that set as it was.
ls -l "$out/b" >"$work/b_before.txt"
if "$prepare" "$pdb" "$out/b" --ligand-residue NOP >/dev/null 2>&1; then
  fail "prepare accepted a missing ligand residue"
fi
[ -f "$out/b/prepare-failed.log" ] || fail "a refused run wrote no prepare-failed.log"
rm -f "$out/b/prepare-failed.log"
ls -l "$out/b" | diff "$work/b_before.txt" - >/dev/null || fail "a refused run changed the earlier set"

# -- The whole protein, over the pocket set: the stale ligand file goes, the
#    grid covers the box (43.4 x 37.8 x 54.6 A) plus 10 A on each side.
if ! "$prepare" "$pdb" "$out/a" --whole >"$work/whole.out" 2>"$work/whole.err"; then
  fail "prepare --whole failed: $(tail -5 "$work/whole.err")"
fi
[ ! -e "$out/a/ligand.pdb" ] || fail "--whole left the earlier ligand.pdb in place"
[ "$(first_line_of '    dime' "$out/a/apbs.in")" = "    dime 129 129 161" ] ||
  fail "whole grid: $(first_line_of '    dime' "$out/a/apbs.in")"
[ "$(zcat "$out/a/protein_smol.dx.gz" | first_line_of 'object 1' -)" = \
  "object 1 class gridpositions counts 129 129 161" ] || fail "whole accessibility map grid"
expected="  seeddesc -s $out/a/protein_smol.dx.gz -d $out/a/protein_pot.dx.gz -mol2 $out/a/protein.mol2 -q $out/a/protein.pqr -vis -o $out/a/protein"
[ "$(tail -n 1 "$work/whole.out")" = "$expected" ] ||
  fail "printed command line: $(tail -n 1 "$work/whole.out")"

[ ! -e "$work/io.mc" ] || fail "a program left its io.mc in the working directory"

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed; outputs in $work"
  exit 1
fi
# The maps take about 100 MB; they are kept only for a failed run.
rm -rf "$work"
echo "prepare and compare: all checks passed ($seeds seeds per pocket)"
