#!/usr/bin/env bash
# Job status for Snakemake's --cluster-status: prints success, failed or
# running for the SLURM job id that sbatch --parsable printed.
job=${1%%;*}
state=$(sacct -j "$job" --format=State --noheader --parsable2 2>/dev/null | head -n 1)
case ${state%% *} in
  COMPLETED) echo success ;;
  FAILED | CANCELLED | TIMEOUT | OUT_OF_MEMORY | NODE_FAIL | PREEMPTED | BOOT_FAIL | DEADLINE)
    echo failed ;;
  *) echo running ;;
esac
