#!/usr/bin/env bash
# A workflow run with an apo row: the whole FKBP12 example, whose pockets
# seedpockets finds and describes, beside the prepared DMSO pocket of the same
# protein; the collection names the found pockets STRUCTURE:K, and the DMSO
# pocket, the query, is compared with each of them.
# usage: run_apo_test.sh SOURCE_DIR SEEDDESC SEEDSEARCH SEEDPOCKETS WORK_DIR
# Exit status 77 (skipped) when snakemake is missing.
set -u
source "$(dirname "$0")/test_support.sh"

source_dir=$1
work=$5

require_programs snakemake snakemake

rm -rf "$work"
mkdir -p "$work"
examples=$source_dir/examples
# The whole example as scripts/prepare now leaves a set: with protein.pdb,
# which names the chains the PQR leaves out, and a list of residues of low
# model confidence.
set=$work/whole_set
mkdir -p "$set"
for f in protein_smol.dx.gz protein_pot.dx.gz protein.mol2 protein.pqr; do
  ln -s "$examples/fkbp_1d7h_whole/$f" "$set/$f"
done
awk '$1 == "ATOM" { printf "ATOM  %5d %-4s %-3s A%4d    %8.3f%8.3f%8.3f  1.00  0.00\n", $2, $3, $4, $5, $6, $7, $8 }' \
  "$examples/fkbp_1d7h_whole/protein.pqr" >"$set/protein.pdb"
printf 'chain\tresSeq\tresName\tconfidence\nA\t26\tTYR\t40.0\n' >"$set/low_confidence.tsv"
cat >"$work/structures.tsv" <<TABLE
name	apo	prepared
whole	yes	$set
dmso		$examples/fkbp_1d7h_dmso
TABLE
cat >"$work/config.yaml" <<CONFIG
structures: $work/structures.tsv
programs: {seeddesc: $2, seedsearch: $3, seedpockets: $4}
seedpockets_options: ["--top", "3"]
queries: [dmso]
CONFIG
results=$work/results

snakemake -s "$source_dir/workflow/Snakefile" --cores 2 --directory "$work" \
  --configfile "$work/config.yaml" >"$work/run.out" 2>&1 ||
  fail "the run failed: $(grep -A3 -m1 Error "$work/run.out")"

table=$results/structures/whole/whole.tsv
[ "$(head -1 "$table" | cut -f1-3)" = "rank	score	x" ] || fail "no pocket table at $table"
[ "$(grep -c . "$table")" = 4 ] || fail "the table does not hold 3 pockets"
best=$(sed -n 2p "$table")
echo "$best" | cut -f9 | grep -q "A:TYR:26," || fail "the best pocket's residues lack their chain: $best"
[ "$(echo "$best" | cut -f11)" = ok ] || fail "the confidence list was not passed on: $best"
for k in 1 2 3; do
  grep -qP "whole_pocket$k\.seed\twhole:$k\$" "$results/collection.txt" ||
    fail "pocket $k is not named whole:$k in the collection"
done
grep -q "dmso" "$results/collection.txt" && fail "the query is in the collection"
hits=$(grep -v '^#' "$results/search.tsv" | awk -F'\t' 'NR == 1 { for (i = 1; i <= NF; ++i) c[$i] = i; next }
                                                        { print $c["query"] ">" $c["target"] }' | sort | tr '\n' ' ')
[ "$hits" = "dmso>whole:1 dmso>whole:2 dmso>whole:3 " ] || fail "the search rows are '$hits'"
grep -qF "Described: 2 seed files" "$results/summary.txt" || fail "the summary does not count both structures"

finish "$work" "apo rows: all checks passed"
