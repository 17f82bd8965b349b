#!/usr/bin/env bash
# Dry runs (snakemake -n) of workflow/Snakefile: the jobs planned for a small
# table, and the refusals of a bad table or configuration before any job.
# usage: run_dry_run_test.sh SOURCE_DIR WORK_DIR
# Exit status 77 (skipped) when snakemake is not installed.
set -u
source "$(dirname "$0")/test_support.sh"

source_dir=$1
work=$2

require_programs snakemake snakemake

snakefile=$source_dir/workflow/Snakefile
dry_run() {  # dry_run OUTPUT_FILE SNAKEMAKE-ARGUMENTS...: its exit status
  local out=$1
  shift
  snakemake -s "$snakefile" -n --cores 2 --directory "$work" "$@" >"$out" 2>&1
}
job_counts() {  # "rule count" lines of the job table of a dry run's output
  awk '/^Job stats:/ { table = 1; next } table && $1 == "total" { exit }
       table && $2 ~ /^[0-9]+$/ { print $1, $2 }' "$1" | sort | tr '\n' ' '
}

rm -rf "$work"
mkdir -p "$work"

# A pocket by residue, a whole protein, a prepared set and a structure whose
# file does not exist: the missing file is that structure's failure at run
# time, not a reason to plan nothing.
cat >"$work/structures.tsv" <<TABLE
name	pdb	ligand_residue	chain	resseq	whole	prepared
pocket	$source_dir/tests/data/scripts/1hpv.pdb	478	""	200		
whole	$source_dir/tests/data/scripts/1hpv.pdb				yes	
dmso						$source_dir/examples/fkbp_1d7h_dmso
lost	no_such.pdb				yes	
TABLE
expected="all 1 describe 4 prepare 4 search 1 summary 1 "
for mode in "queries=[]" "queries=[pocket,dmso]"; do
  if ! dry_run "$work/plan.out" --config structures="$work/structures.tsv" "$mode"; then
    fail "$mode: dry run failed: $(tail -5 "$work/plan.out")"
  fi
  [ "$(job_counts "$work/plan.out")" = "$expected" ] ||
    fail "$mode: jobs planned: $(job_counts "$work/plan.out") instead of $expected"
done
grep -q "threads: 2" "$work/plan.out" && grep -q "mem_mb=3000" "$work/plan.out" ||
  fail "the plan does not show the configured threads and memory"

# One structure asked for: only its two steps.
if ! dry_run "$work/one.out" results/structures/pocket/describe.status \
    --config structures="$work/structures.tsv"; then
  fail "dry run of one structure failed: $(tail -5 "$work/one.out")"
fi
[ "$(job_counts "$work/one.out")" = "describe 1 prepare 1 " ] ||
  fail "jobs for one structure: $(job_counts "$work/one.out")"

# Refused before any job, with the reason.
printf 'name\tpdb\npocket\tp.pdb\n' >"$work/bad.tsv"
while IFS='|' read -r config message; do
  # shellcheck disable=SC2086  # one word or two, on purpose
  if dry_run "$work/refused.out" --config $config; then
    fail "$config: accepted"
  fi
  grep -qF "$message" "$work/refused.out" ||
    fail "$config: no message '$message' in: $(grep -v '^ *$' "$work/refused.out" | head -3)"
  [ ! -e "$work/results" ] || fail "$config: a refused run made results"
done <<CASES
structures=$work/bad.tsv|$work/bad.tsv:2: give exactly one of ligand_residue, ligand_file, whole and apo
structures=$work/none.tsv|cannot read the table of structures $work/none.tsv
structures=$work/structures.tsv queries=[pocket,nobody]|queries not in $work/structures.tsv: nobody
CASES

finish "$work" "dry runs planned as expected"
