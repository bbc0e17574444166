#!/bin/sh
#SBATCH --job-name=shrink-library
#SBATCH --array=0-7
#SBATCH --cpus-per-task=4
#SBATCH --output=shrink-%A_%a.log
exec shrinkwell-cli --quiet --recursive --scale 0.5 --jobs "$SLURM_CPUS_PER_TASK" \
    --shard "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" \
    --report "/shared/reports/shard-$SLURM_ARRAY_TASK_ID.jsonl" /shared/photos
