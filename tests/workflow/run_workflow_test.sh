#!/usr/bin/env bash
# A real run of workflow/Snakefile: HIV-1 protease around VX-478 prepared by
# scripts/prepare, a structure whose preparation fails, and two prepared
# FKBP12 sets of the examples; then the same run again, a query run and a
# run that stops at the first failure.
# usage: run_workflow_test.sh SOURCE_DIR SEEDDESC SEEDSEARCH WORK_DIR
# Exit status 77 (skipped) when an outside program or seedsearch is missing.
set -u
source "$(dirname "$0")/test_support.sh"

source_dir=$1
seeddesc=$2
seedsearch=$3
work=$4

require_programs "snakemake pdb2pqr apbs openbabel" snakemake pdb2pqr apbs obabel
require_built seedsearch "$seedsearch"

run() {  # run NAME SNAKEMAKE-ARGUMENTS...: output in NAME.out, exit status kept
  local name=$1
  shift
  snakemake -s "$source_dir/workflow/Snakefile" --cores 2 --directory "$work" \
    --configfile "$work/config.yaml" "$@" >"$work/$name.out" 2>&1
}
jobs_run() {  # the rules of the jobs a run's output reports, sorted, on one line
  sed -n 's/^\(local\)\{0,1\}rule \([a-z]*\):$/\2/p' "$1" | sort | tr '\n' ' '
}

rm -rf "$work"
mkdir -p "$work"
examples=$source_dir/examples
cat >"$work/structures.tsv" <<TABLE
name	pdb	ligand_residue	chain	resseq	ligand_file	prepared
hiv	$source_dir/tests/data/scripts/1hpv.pdb	478	""	200		
nop	$source_dir/tests/data/scripts/1hpv.pdb	NOP				
dmso						$examples/fkbp_1d7h_dmso
dss					$examples/fkbp_1d7h_dmso/ligand.pdb	$examples/fkbp_1d7i_dss
TABLE
cat >"$work/config.yaml" <<CONFIG
structures: $work/structures.tsv
programs: {seeddesc: $seeddesc, seedsearch: $seedsearch}
CONFIG
results=$work/results

# -- The whole collection: the failing structure is listed, the others go on,
# and the run ends with status 1 and a line naming it.
if run first; then
  fail "a run with a failed structure ended with status 0"
fi
grep -qxF "seeddesc workflow: 1 of 4 structures failed: nop (see results/summary.txt)" "$work/first.out" ||
  fail "no line names the failed structure: $(tail -n 5 "$work/first.out")"
summary=$results/summary.txt
for line in "Structures: 4 in $work/structures.tsv" \
            "Prepared: 3 (2 from prepared sets given in the table)" \
            "Described: 3 seed files" \
            "Failed: 1" \
            "  nop	prepare	exit status 1: prepare: error: no HETATM records of residue NOP in" \
            "Search: every pocket against every other, 3 pockets in the collection -> results/search.tsv (3 rows)"; do
  grep -qF "$line" "$summary" || fail "summary lacks '$line'"
done
grep -q "^Time: [0-9].* for this run" "$summary" || fail "summary gives no time"
for name in hiv dmso dss; do
  grep -q "/$name.seed\$" "$results/collection.txt" || fail "$name is not in the collection"
  grep -qP "(^|\t)$name(\t|$)" "$results/search.tsv" ||
    fail "$name is not in search.tsv"
done
! grep -q "nop" "$results/collection.txt" "$results/search.tsv" ||
  fail "the failed structure reached the search"
for file in protein.pqr protein_pot.dx protein.mol2 ligand.pdb; do
  [ -s "$results/structures/hiv/set/$file" ] || [ -s "$results/structures/hiv/set/$file.gz" ] ||
    fail "hiv: the prepared set lacks $file"
done

# The seed file of a prepared set is the one seeddesc makes from it by hand,
# here around the ligand file of the table, DMSO in the same pocket.
mkdir -p "$work/by_hand"
"$seeddesc" -s "$examples/fkbp_1d7i_dss/protein_smol.dx.gz" \
  -d "$examples/fkbp_1d7i_dss/protein_pot.dx.gz" \
  -mol2 "$examples/fkbp_1d7i_dss/protein.mol2" -q "$examples/fkbp_1d7i_dss/protein.pqr" \
  -l "$examples/fkbp_1d7h_dmso/ligand.pdb" -vis -o "$work/by_hand/dss" >/dev/null ||
  fail "seeddesc by hand failed"
cmp -s "$work/by_hand/dss.seed" "$results/structures/dss/dss.seed" ||
  fail "the workflow's seed file of dss differs from seeddesc's by hand"

# -- Nothing changed, nothing to do.
# keep_going: status 0, the line shown all the same.
run again --config keep_going=true || fail "the second run failed"
grep -qxF "seeddesc workflow: 1 of 4 structures failed: nop (see results/summary.txt); keep_going is set" \
  "$work/again.out" || fail "keep_going: no line names the failed structure"
[ -z "$(jobs_run "$work/again.out")" ] || fail "the second run redid: $(jobs_run "$work/again.out")"

# -- One query against the others: only the search and the summary are redone.
run query --config "queries=[dmso]" keep_going=true || fail "the query run failed"
[ "$(jobs_run "$work/query.out")" = "all search summary " ] ||
  fail "the query run redid: $(jobs_run "$work/query.out")"
grep -qF "Search: 1 queries against the collection, 2 pockets in the collection" "$summary" ||
  fail "query summary: $(grep '^Search' "$summary")"
[ "$(grep -c '/dmso.seed$' "$results/collection.txt")" -eq 0 ] ||
  fail "the query is in its own collection"
[ "$(grep -v '^#' "$results/search.tsv" | cut -f 1,2 | sort | tr '\t\n' ' ')" = \
  "dmso dss dmso hiv query target " ] ||
  fail "query run rows: $(cut -f 1,2 "$results/search.tsv" | tr '\t\n' ' ')"

# -- With stop_on_failure the failing structure stops the run.
printf 'name\tpdb\tligand_residue\nnop\t%s\tNOP\n' "$source_dir/tests/data/scripts/1hpv.pdb" \
  >"$work/stop.tsv"
if run stop --config structures="$work/stop.tsv" results=stopped stop_on_failure=true; then
  fail "stop_on_failure: the run did not fail"
fi
grep -qF "prepare of nop failed (stop_on_failure is set): exit status 1: prepare: error:" \
  "$work/stop.out" || fail "stop_on_failure: no reason given"
[ ! -e "$work/stopped/summary.txt" ] || fail "stop_on_failure: a summary was written"

finish "$work" "workflow runs as expected"
