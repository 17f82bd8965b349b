#!/usr/bin/env bash
# The workflow through its Snakemake 7 Slurm profile on a real Slurm started on
# this machine for the test (slurmctld and slurmd on localhost, no munge: the
# auth/none plugin), on the prepared FKBP12 sets of the examples:
#  1. accounting off (sacct fails, the status script asks squeue and
#     scontrol): two pockets described, one row that fails in its step, one
#     job cancelled with scancel; both rows fail alone, the search goes on
#     without them and the run ends with status 1 and a line naming them;
#  2. accounting on, through a stand-in of sacct that answers from the job
#     records Slurm writes (jobcomp/filetxt): a slurmdbd needs a database
#     server, more than a test should start.
# Slurm is started once; the second run differs only in the sacct it finds.
# usage: run_slurm_test.sh SOURCE_DIR SEEDDESC SEEDSEARCH WORK_DIR
# Exit status 77 (skipped) where Slurm, Snakemake 7 or seedsearch is missing,
# or without root (slurmd starts jobs as their user).
set -u
source "$(dirname "$0")/test_support.sh"

source_dir=$1
seeddesc=$2
seedsearch=$3
work=$4

require_programs "slurm-wlm snakemake" slurmctld slurmd sbatch squeue scontrol scancel snakemake
if [ "$(snakemake --version | cut -d . -f 1)" != 7 ]; then
  echo "SKIPPED: the test drives the Snakemake 7 profile; this is Snakemake $(snakemake --version)"
  exit 77
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: slurmd must run as root to start jobs"
  exit 77
fi
require_built seedsearch "$seedsearch"

rm -rf "$work"
mkdir -p "$work/bin"
slurm=$work/slurm
daemons=()
stop_slurm() {
  local pid
  for pid in "${daemons[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${daemons[@]}"; do
    wait "$pid" 2>/dev/null
  done
  daemons=()
}
trap stop_slurm EXIT

# start_slurm: a controller and one node of this machine's CPUs and
# memory, on free ports so that test runs side by side do not meet.
start_slurm() {
  stop_slurm
  rm -rf "$slurm"
  mkdir -p "$slurm/state" "$slurm/spool"
  local host ports node
  host=$(hostname -s)
  ports=$(/usr/bin/python3 -c '
import socket
sockets = [socket.socket() for _ in range(2)]
for s in sockets:
    s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in sockets))')
  node=$(slurmd -C | head -n 1 | sed 's/^NodeName=[^ ]*//')
  cat >"$slurm/slurm.conf" <<CONF
ClusterName=seedstest
SlurmctldHost=$host
SlurmctldPort=${ports% *}
SlurmdPort=${ports#* }
AuthType=auth/none
CredType=cred/none
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$slurm/state
SlurmdSpoolDir=$slurm/spool
SlurmctldPidFile=$slurm/slurmctld.pid
SlurmdPidFile=$slurm/slurmd.pid
SlurmctldLogFile=$slurm/slurmctld.log
SlurmdLogFile=$slurm/slurmd.log
ProctrackType=proctrack/pgid
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core_Memory
MpiDefault=none
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
JobCompType=jobcomp/filetxt
JobCompLoc=$slurm/jobs.txt
KillWait=2
ReturnToService=2
NodeName=$host NodeAddr=127.0.0.1 $node
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF=$slurm/slurm.conf
  slurmctld -D -c -f "$SLURM_CONF" >"$slurm/slurmctld.out" 2>&1 &
  daemons+=($!)
  slurmd -D -N "$host" -f "$SLURM_CONF" >"$slurm/slurmd.out" 2>&1 &
  daemons+=($!)
  local i
  for i in $(seq 60); do
    [ "$(sinfo -h -o %t 2>/dev/null)" = idle ] && return 0
    sleep 0.5
  done
  echo "FAIL: the local Slurm did not come up; its logs:"
  tail -n 20 "$slurm/slurmctld.log" "$slurm/slurmd.log" "$slurm/slurmctld.out" "$slurm/slurmd.out"
  exit 1
}

# seeddesc for the workflow: the real one, except for the structure "slow",
# which tells the test its Slurm job and waits to be cancelled.
cat >"$work/bin/seeddesc" <<WRAPPER
#!/bin/sh
case "\$*" in
  */structures/slow/*) echo "\$SLURM_JOB_ID" > "$work/slow.job"; exec sleep 600 ;;
esac
exec "$seeddesc" "\$@"
WRAPPER
chmod +x "$work/bin/seeddesc"

examples=$source_dir/examples
cat >"$work/structures.tsv" <<TABLE
name	prepared
dmso	$examples/fkbp_1d7h_dmso
dss	$examples/fkbp_1d7i_dss
empty	$work/empty_set
slow	$examples/fkbp_1d7h_dmso
TABLE
mkdir -p "$work/empty_set"
cat >"$work/config.yaml" <<CONFIG
structures: $work/structures.tsv
programs: {seeddesc: $work/bin/seeddesc, seedsearch: $seedsearch}
threads: {prepare: 1, describe: 1, search: 1}
mem_mb: {prepare: 100, describe: 500, search: 500}
CONFIG

# Snakemake polls the jobs' states every 10 s, every second under CI=true.
run() {  # run NAME SNAKEMAKE-ARGUMENTS...: output in NAME.out, exit status kept
  local name=$1
  shift
  CI=true SEEDS_SLURM_GRACE=30 TMPDIR=$work snakemake -s "$source_dir/workflow/Snakefile" \
    --profile "$source_dir/workflow/profiles/slurm" --directory "$work" \
    --configfile "$work/config.yaml" "$@" >"$work/$name.out" 2>&1
}

# -- 1. Accounting off; "slow" is cancelled once its job runs.
start_slurm
sacct -j 1 >/dev/null 2>&1 && fail "sacct answers although accounting is off"
run off &
workflow=$!
for i in $(seq 240); do
  [ -s "$work/slow.job" ] && break
  kill -0 "$workflow" 2>/dev/null || break
  sleep 0.5
done
if [ -s "$work/slow.job" ]; then
  scancel "$(cat "$work/slow.job")" || fail "scancel of job $(cat "$work/slow.job") failed"
else
  fail "the job of slow never ran"
fi
if wait "$workflow"; then
  fail "accounting off: a run with failed rows ended with status 0"
fi
grep -qxF "seeddesc workflow: 2 of 4 structures failed: empty, slow (see results/summary.txt)" \
  "$work/off.out" || fail "accounting off: no line names the failed rows: $(tail -n 5 "$work/off.out")"
summary=$work/results/summary.txt
for line in "Described: 2 seed files" "Failed: 2" \
            "  empty	prepare	the prepared set $work/empty_set lacks" \
            "  slow	describe	its first job ended unfinished (cancelled" \
            "Search: every pocket against every other, 2 pockets in the collection"; do
  grep -qF "$line" "$summary" 2>/dev/null || fail "accounting off: the summary lacks '$line'"
done
[ "$(grep -v '^#' "$work/results/search.tsv" 2>/dev/null | cut -f 1,2 | sort | tr '\t\n' ' ')" = \
  "dmso dss query target " ] ||
  fail "accounting off: search rows: $(cut -f 1,2 "$work/results/search.tsv" 2>/dev/null | tr '\t\n' ' ')"
jobs_in_slurm=$(grep -c 'JobState=' "$slurm/jobs.txt" 2>/dev/null)
[ "${jobs_in_slurm:-0}" -eq 10 ] ||
  fail "accounting off: Slurm ran ${jobs_in_slurm:-0} jobs, not the 4 preparations, 4 descriptions," \
    "the second attempt of the cancelled one and the search"
grep -q "JobState=CANCELLED" "$slurm/jobs.txt" 2>/dev/null || fail "accounting off: no job was cancelled"

# -- 2. Accounting on (a stand-in sacct, which the status script asks first):
# one query against the others, so that only the search runs again.
cat >"$work/bin/sacct" <<SACCT
#!/bin/sh
# sacct -j JOB --format=State --noheader --parsable2: the recorded state of an
# ended job, else the controller's state of a queued or running one.
job=\$2
state=\$(sed -n "s/^JobId=\$job .*JobState=\([A-Z_]*\).*/\1/p" "$slurm/jobs.txt" 2>/dev/null)
[ -n "\$state" ] || state=\$(squeue -h -j "\$job" -o %T 2>/dev/null)
[ -n "\$state" ] && echo "\$state" && echo "\$job \$state" >> "$work/sacct.log"
exit 0
SACCT
chmod +x "$work/bin/sacct"
search_job=$(( jobs_in_slurm + 1 ))
PATH=$work/bin:$PATH run on --config "queries=[dmso]" keep_going=true ||
  fail "accounting on: the run failed: $(tail -n 5 "$work/on.out")"
grep -qF "Search: 1 queries against the collection, 1 pockets in the collection" "$summary" 2>/dev/null ||
  fail "accounting on: $(grep '^Search' "$summary" 2>/dev/null)"
grep -qx "$search_job COMPLETED" "$work/sacct.log" 2>/dev/null ||
  fail "accounting on: sacct never answered that the search's job $search_job completed"

stop_slurm
finish "$work" "the workflow runs through the local Slurm as expected"
