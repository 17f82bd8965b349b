#!/usr/bin/env bash
# The Slurm status script of the Snakemake 7 profile against stand-ins of
# sacct, squeue and scontrol that answer as Slurm does with and without
# accounting: each case gives what the three print for the job and the
# verdict the script must give.
# Usage: slurm_status_test.sh SOURCE_DIR SCRATCH_DIR
set -uo pipefail
script=$1/workflow/profiles/slurm/status-sacct.sh
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/bin" "$scratch/tmp"
failures=0

# Each stand-in prints the text in $scratch/NAME.out, or fails when there is
# none (sacct: "Slurm accounting storage is disabled").
for tool in sacct squeue scontrol; do
  cat > "$scratch/bin/$tool" <<TOOL
#!/bin/sh
[ -f "$scratch/$tool.out" ] || { echo "$tool: error" >&2; exit 1; }
cat "$scratch/$tool.out"
TOOL
  chmod +x "$scratch/bin/$tool"
done

check() {  # check JOB SACCT SQUEUE SCONTROL GRACE EXPECTED (- for "no answer")
  local job=$1 grace=$5 expected=$6 tool i=2
  for tool in sacct squeue scontrol; do
    rm -f "$scratch/$tool.out"
    [ "${!i}" = "-" ] || printf '%s\n' "${!i}" > "$scratch/$tool.out"
    i=$((i + 1))
  done
  local got
  got=$(PATH="$scratch/bin:$PATH" TMPDIR="$scratch/tmp" SEEDS_SLURM_GRACE=$grace "$script" "$job;cluster" 2>/dev/null)
  if [ "$got" != "$expected" ]; then
    echo "FAIL: job $job (sacct '$2', squeue '$3', scontrol '$4'): $got, not $expected"
    failures=$((failures + 1))
  fi
}

check 11 "COMPLETED" - - 120 success
check 12 "CANCELLED by 1000" - - 120 failed
check 13 "RUNNING" - - 120 running
check 14 "OUT_OF_MEMORY" - - 120 failed
# Accounting off: sacct fails, the controller knows the job.
check 21 - "PENDING" - 120 running
check 22 - "" "JobId=22 JobName=x JobState=COMPLETED Reason=None" 120 success
check 23 - "" "JobId=23 JobName=x JobState=CANCELLED Reason=None" 120 failed
check 24 - "" "JobId=24 JobName=x JobState=FAILED Reason=NonZeroExitCode" 120 failed
# Accounting on but the job not yet recorded: the controller answers.
check 25 "" "RUNNING" - 120 running
# Known to none: running within the grace period, failed after it.
check 31 - "" "" 120 running
check 31 - "" "" 120 running
check 32 - "" "" 0 failed
# Found again after a miss: its own state, and the miss forgotten.
check 31 - "RUNNING" - 0 running
check 31 - "" "" 120 running

[ "$failures" -eq 0 ] || exit 1
echo "all cases hold"
