#!/bin/sh
#SBATCH --job-name=shrink-library
#SBATCH --array=0-7
#SBATCH --nodes=1
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=4
#SBATCH --mem-per-cpu=1G
#SBATCH --requeue
#SBATCH --open-mode=append
#SBATCH --output=shrink-%A_%a.log
# --jobs and --memory are left to their defaults: the CPUs and half the memory that Slurm
# gives the task (its CPU affinity, its cgroup's limit).
exec shrinkwell-cli --quiet --recursive --scale 0.5 \
    --shard "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" \
    --report "/shared/reports/shard-$SLURM_ARRAY_TASK_ID.jsonl" /shared/photos
