#!/usr/bin/env bash
# scripts/cluster-check.sh [SHRINKWELL_CLI [MAKE_PHOTO]]: proves the sharding recipes of
# docs/sharding.md on real software, as root on a fresh Debian 12 machine without systemd.
# It installs munge, Slurm, yamllint and kubectl from Debian, brings up a four-node Slurm
# cluster on this machine (scripts/cluster-nodes.sh: one slurmd per network namespace on a
# bridge, one slurmctld, one munged, all started directly, their configuration and state in
# a temporary folder named by SLURM_CONF), submits examples/slurm/shrink-library.sbatch as
# an array over a generated library and checks the merged outputs and reports against one
# plain run and the jobs and memory each task took from what Slurm gave it; submits it
# again over a copy and loses a node in the middle (its processes killed with -9, the node
# marked down), its tasks requeued on the others; runs the contract of
# examples/kubernetes/shrink-library.yaml (N processes with JOB_COMPLETION_INDEX, each on 2
# CPUs and in a cgroup with the manifest's limits), then stops every daemon it started and
# removes the namespaces, the bridge and the cgroups. The recipes' /shared and /library
# are replaced by the temporary folder in copies; nothing else in them is changed. Programs
# by default from build/ (SHRINKWELL_CLI is put on PATH as shrinkwell-cli, as the recipes
# call it).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
cli=$(realpath "${1:-build/src/cli/shrinkwell-cli}")
maker=$(realpath "${2:-build/tests/support/make_photo}")
[ -x "$cli" ] || { echo "cluster-check.sh: no shrinkwell-cli at $cli" >&2; exit 2; }
[ -x "$maker" ] || { echo "cluster-check.sh: no fixture maker at $maker" >&2; exit 2; }
sbatch_recipe=examples/slurm/shrink-library.sbatch
job_manifest=examples/kubernetes/shrink-library.yaml
fail() { echo "cluster-check.sh: $*" >&2; exit 1; }
# shellcheck source=scripts/cluster-nodes.sh
. scripts/cluster-nodes.sh

echo "== packages"
packages=(munge slurmctld slurmd slurm-client yamllint jq iproute2 util-linux)
# Debian 12 has kubectl in kubernetes-client; a kubectl already installed from elsewhere
# owns the same file, so it is used as it is.
command -v kubectl >/dev/null || packages+=(kubernetes-client)
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${packages[@]}" \
  >/dev/null

work=$(mktemp -d /tmp/cluster-check.XXXXXX)
chmod 755 "$work"
export SLURM_CONF=$work/slurm/slurm.conf
# The daemons run in the foreground as this script's children, so that stopping them is
# a kill and a wait, and nothing outlives the script.
daemon_pids=()
stop_daemons() {
  local pid
  for pid in "${daemon_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${daemon_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  daemon_pids=()
}
pod_cgroups=()
cleanup() {
  status=$?
  stop_daemons
  if [ $status -ne 0 ] && [ -d "$work/slurm/log" ]; then
    echo "== Slurm logs" >&2
    tail -n 40 "$work"/slurm/log/* >&2 || true
  fi
  cluster_down
  local folder
  for folder in "${pod_cgroups[@]}"; do rmdir "$folder" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/bin"
ln -s "$cli" "$work/bin/shrinkwell-cli"
export PATH=$work/bin:$PATH

echo "== the recipes in docs/sharding.md are the example files"
# The doc shows each file in the fenced block after a comment naming it.
for file in "$sbatch_recipe" "$job_manifest"; do
  awk -v mark="<!-- $file -->" '
    $0 == mark { found = 1; next }
    found == 1 && /^```/ { found = 2; next }
    found == 2 && /^```/ { exit }
    found == 2 { print }' docs/sharding.md >"$work/shown"
  [ -s "$work/shown" ] || fail "docs/sharding.md does not show $file"
  diff -u "$file" "$work/shown" || fail "docs/sharding.md shows $file other than it is"
done

echo "== a library"
# 300 photos to shrink (the default threshold is 2000) in nested folders, and 20 under the
# threshold that are passed by.
lib=$work/library
for i in $(seq 0 299); do
  dir=$lib/photos/year-$((i % 3))/month-$((i % 7))
  mkdir -p "$dir"
  "$maker" "$dir/p$i.jpg" 2000 1500
done
for i in $(seq 0 19); do "$maker" "$lib/photos/year-$((i % 3))/small-$i.jpg" 800 600; done
# The library that loses a node: four copies of it side by side, 1200 photos to shrink,
# so that a node is lost well before its tasks end.
for copy in 0 1 2 3; do
  mkdir -p "$work/lost/photos"
  cp -a "$lib/photos" "$work/lost/photos/copy-$copy"
done
cp -a "$lib" "$work/job"
cp -a "$lib" "$work/plain"
cp -a "$work/lost" "$work/plain-lost"
mkdir -p "$lib/reports" "$work/lost/reports" "$work/job/reports"
outputs() { (cd "$1" && find . -name '*.small.jpg' -type f | sort | xargs sha256sum); }
# One plain run of each library: the outputs and totals every sharded run must match.
plain_run() {
  local folder=$1 shrunk=$2 passed=$3 counts
  shrinkwell-cli --quiet --recursive --scale 0.5 --report "$folder/report.jsonl" \
    "$folder/photos" >/dev/null || fail "the plain run over $folder failed"
  outputs "$folder/photos" >"$folder.sums"
  [ "$(wc -l <"$folder.sums")" -eq "$shrunk" ] || fail "the plain run did not write $shrunk outputs"
  counts=$(jq -c 'select(.type == "summary") | [.counts.DONE, .counts.PASS, .counts.ERROR]' \
    "$folder/report.jsonl")
  [ "$counts" = "[$shrunk,$passed,0]" ] || fail "the plain run over $folder counted $counts"
}
plain_run "$work/plain" 300 20
plain_run "$work/plain-lost" 1200 80
# same_as_plain FOLDER WHAT [PLAIN]: FOLDER's outputs are those of the plain run PLAIN
# (by default the first library's), and no temporary file is left.
same_as_plain() {
  outputs "$1" >"$work/sums"
  diff "${3:-$work/plain}.sums" "$work/sums" >/dev/null ||
    fail "$2: the outputs differ from the plain run's"
  ! find "$1" -name '.shrinkwell-*.tmp' | grep -q . || fail "$2: a temporary file is left"
}

echo "== a four-node Slurm cluster"
running() {
  local name found=1
  for name in munged slurmctld slurmd slurmstepd; do pgrep -a -x "$name" && found=0; done
  return $found
}
! running || fail "a daemon of the cluster is already running"
cluster_up

# submit FOLDER: the recipe as written, its /shared turned into FOLDER, submitted from
# FOLDER with --cpus-per-task=2 on the command line (it overrides the file's #SBATCH line)
# so that every node, of 4 CPUs or 2, takes a task; the recipe's --mem-per-cpu then gives
# each task 2 GiB. sbatch --wait ends with the array: its status is the highest of the
# tasks'.
submit() {
  sed -e "s#/shared/#$1/#g" "$sbatch_recipe" >"$1/recipe.sbatch"
  sed -e "s#$1/#/shared/#g" "$1/recipe.sbatch" | cmp -s - "$sbatch_recipe" ||
    fail "the copy of the recipe changed more than its paths"
  timeout 600 sbatch --wait --parsable --chdir="$1" --cpus-per-task=2 "$1/recipe.sbatch"
}
# Where each task of an array ended, from the job completion log: "TASK NODE STATE".
task_ends() {
  awk -v job="$1" '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] }
    if (f["ArrayJobId"] == job) print f["ArrayTaskId"], f["NodeList"], f["JobState"] }' \
    "$work/slurm/jobcomp.log"
}
# The jobs and memory budget each shard took by default, as its report's summary gives them.
limits_taken() {
  jq -r 'select(.type == "summary") | "\(.settings.jobs) \(.settings.memory_mib)"' \
    "$1"/reports/shard-*.jsonl | sort | uniq -c | awk '{print $1 " x " $2 " jobs " $3 " MiB"}'
}
# Slurm enforces --mem where its cgroup plugin runs; there each shard's budget is half of
# the task's 2 GiB. Without it the budget is half of the machine's memory, not checked.
slurm_limits="8 x 2 jobs 1024 MiB"
cluster_has_cgroup_v1 || slurm_limits="8 x 2 jobs"
# check_limits FOLDER WHAT EXPECTED: EXPECTED is the whole of limits_taken's line, or its
# start when the memory is not checked.
check_limits() {
  local taken
  taken=$(limits_taken "$1")
  echo "$2: $taken"
  case $taken in "$3" | "$3 "*) ;; *) fail "$2: the shards took $taken, not $3" ;; esac
}
# The docs' jq recipe over the shards' reports, in the library's folder; photos.jsonl is
# left there.
merge_reports() (
  cd "$1" || exit 1
  jq -s 'map(select(.type == "summary")) | {shards: length,
        all_completed: all(.status == "completed"),
        DONE: (map(.counts.DONE) | add), PASS: (map(.counts.PASS) | add),
        ERROR: (map(.counts.ERROR) | add), saved_bytes: (map(.saved_bytes) | add)}' \
    reports/shard-*.jsonl || exit 1
  for f in reports/shard-*.jsonl; do
    tail -n 1 "$f" | jq -e '.type == "summary"' > /dev/null || echo "$f: that shard did not finish"
  done | grep . >&2 && exit 1
  jq -c 'select(.type == "photo")' reports/shard-*.jsonl > photos.jsonl || exit 1
)
# each_photo_once FOLDER WHAT COUNT: the merged photo lines name every one of COUNT photos
# once; PASS also counts the other shards' fresh outputs that a shard's walk met
# (pass_reason our_output), as many as the timing gives.
each_photo_once() {
  [ "$(jq -r 'select(.pass_reason != "our_output") | .path' "$1/photos.jsonl" | sort | uniq -c |
    awk '$1 == 1' | wc -l)" -eq "$3" ] || fail "$2: the merged photo lines do not name each of $3 photos once"
  [ "$(jq -r 'select(.pass_reason != "our_output") | .path' "$1/photos.jsonl" | wc -l)" -eq "$3" ] ||
    fail "$2: the merged photo lines name a photo more than once"
}

echo "== the Slurm array over four nodes"
job=$(submit "$lib") || fail "the array failed: $(cat "$lib"/shrink-*.log)"
echo "array job $job"
ls "$lib"/shrink-"$job"_*.log | wc -l | grep -qx 8 || fail "the array did not run 8 tasks"
ls "$lib"/reports/shard-*.jsonl | wc -l | grep -qx 8 || fail "the array did not write 8 reports"
task_ends "$job" >"$work/ends"
awk '{print $2}' "$work/ends" | sort | uniq -c | tr -s ' ' | paste -sd, -
[ "$(awk '$3 == "COMPLETED" {print $2}' "$work/ends" | sort -u | wc -l)" -eq 4 ] ||
  fail "the array's tasks did not complete on all four nodes: $(cat "$work/ends")"
same_as_plain "$lib/photos" "the Slurm array"
merged=$(merge_reports "$lib") || fail "the Slurm array: the reports do not merge"
echo "$merged"
[ "$(jq -c '[.shards, .all_completed, .DONE, .ERROR]' <<<"$merged")" = "[8,true,300,0]" ] ||
  fail "the merged reports do not count 300 photos done by 8 finished shards"
[ "$(jq -r 'select(.outcome == "DONE") | .path' "$lib/photos.jsonl" | sort -u | wc -l)" -eq 300 ] ||
  fail "the merged photo lines do not name 300 different photos done"
each_photo_once "$lib" "the Slurm array" 320
check_limits "$lib" "the Slurm array" "$slurm_limits"
# The same array again writes nothing.
stamps() { (cd "$1" && find . -type f ! -name '*.jsonl' ! -name '*.log' -printf '%p %T@ %s\n' | sort); }
stamps "$lib/photos" >"$work/before"
job2=$(submit "$lib") || fail "the second array failed"
stamps "$lib/photos" | diff -u "$work/before" - || fail "the second array changed the library"
same_as_plain "$lib/photos" "the second array"
again=$(jq -s -c 'map(select(.type == "summary")) | [length, (map(.counts.DONE) | add)]' \
  "$lib"/reports/shard-*.jsonl)
[ "$again" = "[8,0]" ] || fail "the second array counted [shards, DONE] $again"
echo "second array job $job2: nothing written"

echo "== a node lost in the middle"
lost=$work/lost
lost_node=node2
submit "$lost" >"$work/lost.job" 2>"$work/lost.err" &
submitter=$!
# Lost once every task running on it has done a few photos, wherever each is in the next.
tasks=""
for _ in $(seq 600); do
  tasks=$(squeue -h -w "$lost_node" -t R -o %K 2>/dev/null | sort -n)
  [ -n "$tasks" ] && break
  sleep 0.1
done
[ -n "$tasks" ] || fail "no task started on $lost_node"
under_way() {
  local t done_count
  for t in $tasks; do
    done_count=$(grep -c '"outcome":"DONE"' "$lost/reports/shard-$t.jsonl" 2>/dev/null) || true
    [ "${done_count:-0}" -ge 5 ] || return 1
  done
}
for _ in $(seq 600); do under_way && break; sleep 0.05; done
under_way || fail "the tasks on $lost_node did not get under way"
node_lose "$lost_node"
echo "$lost_node lost with tasks ${tasks//$'\n'/ } under way"
for t in $tasks; do
  cp "$lost/reports/shard-$t.jsonl" "$work/lost-$t.jsonl"
  ! grep -q '"type":"summary"' "$work/lost-$t.jsonl" || fail "task $t finished before $lost_node was lost"
done
find "$lost/photos" -name '*.small.jpg' -printf '%P %T@\n' | sort >"$work/lost.before"
echo "at the loss: $(wc -l <"$work/lost.before") outputs written," \
  "$(find "$lost/photos" -name '.shrinkwell-*.tmp' | wc -l) temporary files beside the photos"
status=0
wait $submitter || status=$?
[ $status -eq 0 ] || fail "the array with a node lost ended with status $status: $(cat "$work/lost.err")"
lost_job=$(cat "$work/lost.job")
task_ends "$lost_job" | sort -s -n -k1,1 >"$work/ends"
for t in $tasks; do
  grep -q "^$t $lost_node NODE_FAIL\$" "$work/ends" || fail "task $t was not ended by the node's loss"
  grep "^$t " "$work/ends" | tail -n 1 | grep -q " COMPLETED\$" || fail "task $t was not requeued to completion"
  ! grep "^$t " "$work/ends" | tail -n 1 | grep -q " $lost_node " || fail "task $t ended on the lost node"
done
sed 's/^/  task /' "$work/ends"
same_as_plain "$lost/photos" "the array with a node lost" "$work/plain-lost"
merged=$(merge_reports "$lost") || fail "the array with a node lost: the reports do not merge"
[ "$(jq -c '[.shards, .all_completed, .ERROR]' <<<"$merged")" = "[8,true,0]" ] ||
  fail "the merged reports of the array with a node lost do not count 8 finished shards: $merged"
each_photo_once "$lost" "the array with a node lost" 1280
check_limits "$lost" "the array with a node lost" "$slurm_limits"
done_paths() { jq -r 'select(.outcome == "DONE") | .path' "$@" | sort; }
for t in $tasks; do
  first=$(done_paths "$work/lost-$t.jsonl")
  second=$(done_paths "$lost/reports/shard-$t.jsonl")
  [ -n "$first" ] && [ -n "$second" ] || fail "task $t did nothing before or after the loss"
  [ -z "$(comm -12 <(echo "$first") <(echo "$second"))" ] || fail "task $t did a photo twice"
  # What the lost run finished, its requeued run passes by as up to date.
  [ -z "$(comm -23 <(echo "$first") <(jq -r 'select(.pass_reason == "up_to_date") | .path' \
    "$lost/reports/shard-$t.jsonl" | sort))" ] || fail "task $t's requeued run did not pass by the lost run's work"
  echo "task $t: $(wc -l <<<"$first") photos done before the loss, $(wc -l <<<"$second") after"
done
# The logs, appended to by the requeued runs, name every photo DONE once over both.
[ "$(sed -n 's/^\[DONE\] \(.*\), [0-9]*, [0-9]* => .*/\1/p' "$lost"/shrink-"$lost_job"_*.log |
  sort | uniq -c | awk '$1 == 1' | wc -l)" -eq 1200 ] ||
  fail "the array's logs do not name each of 1200 photos DONE"
[ "$(cat "$lost"/shrink-"$lost_job"_*.log | grep -c '^\[DONE\]')" -eq 1200 ] ||
  fail "the array's logs name a photo DONE more than once"
# Outputs finished before the loss keep their time: they were not written again.
find "$lost/photos" -name '*.small.jpg' -printf '%P %T@\n' | sort |
  join - "$work/lost.before" | awk '$2 != $3' | grep . && fail "an output was written twice"
echo "nothing lost, nothing done twice"

echo "== the Kubernetes Indexed Job"
yamllint -d '{extends: default, rules: {document-start: disable}}' "$job_manifest"
# Without a server kubectl can not validate against the API's schema (it needs the
# server's discovery), but it reads the manifest as a Job and gives its command and limits.
field() { kubectl label --local -f "$job_manifest" checked=yes -o jsonpath="{$1}"; }
[ "$(field '.apiVersion} {.kind} {.spec.completionMode')" = "batch/v1 Job Indexed" ] ||
  fail "kubectl does not read $job_manifest as an Indexed Job"
completions=$(field .spec.completions)
container='.spec.template.spec.containers[0]'
command=$(field "$container.args[0]")
mount=$(field "$container.volumeMounts[0].mountPath")
command=${command//$mount\//$work\/job\/}
cpu_limit=$(field "$container.resources.limits.cpu")
memory_limit=$(field "$container.resources.limits.memory")
# The kubelet turns the limits into the pod's cgroup: a CFS quota of the CPUs per 100 ms
# period, and a memory limit in bytes. The manifest's forms only: CPUs whole or in
# thousandths (500m), memory in Gi or Mi.
case $cpu_limit in
  *[0-9]m) quota=$((${cpu_limit%m} * 100)) ;;
  *[!0-9]* | "") fail "$job_manifest: a CPU limit of $cpu_limit is not one this check reads" ;;
  *) quota=$((cpu_limit * 100000)) ;;
esac
case $memory_limit in
  *[0-9]Gi) memory_bytes=$((${memory_limit%Gi} << 30)) ;;
  *[0-9]Mi) memory_bytes=$((${memory_limit%Mi} << 20)) ;;
  *) fail "$job_manifest: a memory limit of $memory_limit is not one this check reads" ;;
esac
# Each pod also runs on 2 CPUs of its own where the machine has them (taskset), as a node
# whose kubelet pins CPUs gives them; its jobs are the fewer of those and the quota.
pod_jobs=$(((quota + 99999) / 100000))
[ $pod_jobs -le 2 ] || pod_jobs=2
pod_memory_mib=$((memory_bytes / 2 / 1048576))
pod_cgroup_v1=no
[ "$(stat -f -c %T /sys/fs/cgroup/cpu 2>/dev/null)" = cgroupfs ] &&
  [ "$(stat -f -c %T /sys/fs/cgroup/memory 2>/dev/null)" = cgroupfs ] && pod_cgroup_v1=yes
[ $pod_cgroup_v1 = yes ] ||
  echo "no cgroup v1 cpu and memory hierarchies here: the pods run under taskset alone"
cpus=$(nproc)
pids=()
for ((i = 0; i < completions; i++)); do
  procs=()
  if [ $pod_cgroup_v1 = yes ]; then
    cpu_group=/sys/fs/cgroup/cpu/swcheck-pod$i
    memory_group=/sys/fs/cgroup/memory/swcheck-pod$i
    mkdir "$cpu_group" "$memory_group"
    pod_cgroups+=("$cpu_group" "$memory_group")
    echo 100000 >"$cpu_group/cpu.cfs_period_us"
    echo "$quota" >"$cpu_group/cpu.cfs_quota_us"
    echo "$memory_bytes" >"$memory_group/memory.limit_in_bytes"
    procs=("$cpu_group/cgroup.procs" "$memory_group/cgroup.procs")
  fi
  # The shell enters the pod's cgroups, then execs taskset, which execs the pod's command.
  JOB_COMPLETION_INDEX=$i sh -c 'cpus=$1 command=$2; shift 2
    for procs; do echo $$ >"$procs" || exit 1; done
    exec taskset -c "$cpus" sh -c "$command"' \
    sh "$(((2 * i) % cpus)),$(((2 * i + 1) % cpus))" "$command" "${procs[@]}" >/dev/null &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || fail "a pod's command failed"; done
same_as_plain "$work/job/photos" "the Job's $completions indexes"
[ "$(jq -s -c 'map(select(.type == "summary")) | [length, (map(.counts.DONE) | add)]' \
  "$work"/job/reports/shard-*.jsonl)" = "[$completions,300]" ] ||
  fail "the Job's reports do not count 300 photos done"
pod_limits="$completions x $pod_jobs jobs"
[ $pod_cgroup_v1 = no ] || pod_limits+=" $pod_memory_mib MiB"
check_limits "$work/job" "the Job's pods (limits cpu $cpu_limit, memory $memory_limit)" "$pod_limits"

echo "== stop"
stop_daemons
! running || fail "a daemon is still running"
cluster_down
for node in "${cluster_nodes[@]}"; do
  ! ip netns list | grep -qw "$(node_netns "$node")" || fail "the namespace of $node is still there"
done
! ip link show "$cluster_bridge" >/dev/null 2>&1 || fail "the bridge is still there"
echo "cluster-check.sh: passed in $(($(date +%s) - started)) s"
