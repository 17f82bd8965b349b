#!/usr/bin/env bash
# Job status for Snakemake's --cluster-status: prints success, failed or
# running for the SLURM job id that sbatch --parsable printed.
#
# Asks Slurm's accounting (sacct) first. Where accounting is off, sacct fails
# or knows no job: then the controller is asked (squeue, then scontrol, which
# keeps an ended job for a few minutes). A job that none of them knows is
# reported running for a grace period (SEEDS_SLURM_GRACE seconds, default
# 120: a job just submitted may not be listed yet), then failed, so that the
# workflow never waits for ever on a job Slurm has forgotten.
set -u
job=${1%%;*}
grace=${SEEDS_SLURM_GRACE:-120}
marks=${TMPDIR:-/tmp}/seeds-slurm-status-$(id -u)

verdict() {  # a Slurm job state -> success, failed, running, or nothing
  case ${1%% *} in
    COMPLETED) echo success ;;
    FAILED | CANCELLED* | TIMEOUT | OUT_OF_MEMORY | NODE_FAIL | PREEMPTED | BOOT_FAIL | DEADLINE | REVOKED)
      echo failed ;;
    PENDING | RUNNING | CONFIGURING | COMPLETING | SUSPENDED | REQUEUED* | RESIZING | SIGNALING | STAGE_OUT | STOPPED)
      echo running ;;
  esac
}

state=$(sacct -j "$job" --format=State --noheader --parsable2 2>/dev/null | head -n 1)
[ -n "$state" ] || state=$(squeue -h -j "$job" -o %T 2>/dev/null | head -n 1)
[ -n "$state" ] || state=$(scontrol show job "$job" 2>/dev/null | sed -n 's/.*JobState=\([A-Z_]*\).*/\1/p' | head -n 1)
answer=$(verdict "$state")
if [ -n "$answer" ]; then
  rm -f "$marks/$job"
  echo "$answer"
  exit 0
fi

# Unknown to Slurm: since when?
mkdir -p "$marks"
[ -f "$marks/$job" ] || date +%s > "$marks/$job"
since=$(cat "$marks/$job")
if [ $(( $(date +%s) - since )) -ge "$grace" ]; then
  echo "seeds-slurm-status: job $job is unknown to sacct, squeue and scontrol for ${grace}s: failed" >&2
  echo failed
else
  echo running
fi
