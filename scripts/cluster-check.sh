#!/usr/bin/env bash
# scripts/cluster-check.sh [SHRINKWELL_CLI [MAKE_PHOTO]]: proves the sharding recipes of
# docs/sharding.md on real software, as root on a fresh Debian 12 machine without systemd.
# It installs munge, Slurm, yamllint and kubectl from Debian, brings up a one-node Slurm
# cluster (munged, slurmctld, slurmd started directly, their configuration and state in a
# temporary folder named by SLURM_CONF), submits examples/slurm/shrink-library.sbatch as
# an array over a generated library and checks the merged outputs and reports against one
# plain run, mends a shard killed with -9 by running it again, runs the contract of
# examples/kubernetes/shrink-library.yaml (N processes with JOB_COMPLETION_INDEX), then
# stops every daemon it started. The recipes' /shared and /library are replaced by the
# temporary folder in copies; nothing else in them is changed. Programs by default from
# build/ (SHRINKWELL_CLI is put on PATH as shrinkwell-cli, as the recipes call it).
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

echo "== packages"
packages=(munge slurmctld slurmd slurm-client yamllint jq)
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
cleanup() {
  status=$?
  stop_daemons
  if [ $status -ne 0 ] && [ -d "$work/slurm/log" ]; then
    echo "== Slurm logs" >&2
    tail -n 40 "$work"/slurm/log/* >&2 || true
  fi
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
cp -a "$lib" "$work/plain"
cp -a "$lib" "$work/killed"
cp -a "$lib" "$work/job"
mkdir -p "$lib/reports" "$work/killed/reports" "$work/job/reports"
# One plain run: the outputs and totals every sharded run must match.
shrinkwell-cli --quiet --recursive --scale 0.5 --report "$work/plain/report.jsonl" \
  "$work/plain/photos" >/dev/null || fail "the plain run failed"
outputs() { (cd "$1" && find . -name '*.small.jpg' -type f | sort | xargs sha256sum); }
outputs "$work/plain/photos" >"$work/plain.sums"
[ "$(wc -l <"$work/plain.sums")" -eq 300 ] || fail "the plain run did not write 300 outputs"
same_as_plain() {
  outputs "$1" >"$work/sums"
  diff "$work/plain.sums" "$work/sums" >/dev/null || fail "$2: the outputs differ from the plain run's"
  ! find "$1" -name '.shrinkwell-*.tmp' | grep -q . || fail "$2: a temporary file is left"
}
plain_counts=$(jq -c 'select(.type == "summary") | [.counts.DONE, .counts.PASS, .counts.ERROR]' \
  "$work/plain/report.jsonl")
[ "$plain_counts" = "[300,20,0]" ] || fail "the plain run counted $plain_counts"

echo "== a one-node Slurm cluster"
mkdir -p "$work/slurm/state" "$work/slurm/spool" "$work/slurm/log"
cat >"$SLURM_CONF" <<EOF
ClusterName=check
SlurmctldHost=localhost
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
MpiDefault=none
MailProg=/bin/true
StateSaveLocation=$work/slurm/state
SlurmdSpoolDir=$work/slurm/spool
SlurmctldPidFile=$work/slurm/slurmctld.pid
SlurmdPidFile=$work/slurm/slurmd.pid
SlurmctldLogFile=$work/slurm/log/slurmctld.log
SlurmdLogFile=$work/slurm/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=check Nodes=localhost Default=YES MaxTime=INFINITE State=UP
EOF
[ -s /etc/munge/munge.key ] || { mungekey -c && chown munge:munge /etc/munge/munge.key; }
install -d -o munge -g munge -m 755 /run/munge
running() {
  local name found=1
  for name in munged slurmctld slurmd slurmstepd; do pgrep -a -x "$name" && found=0; done
  return $found
}
! running || fail "a daemon of the cluster is already running"
# setpriv execs munged itself (runuser would stay between as its parent).
setpriv --reuid=munge --regid=munge --init-groups /usr/sbin/munged --foreground \
  2>"$work/slurm/log/munged.log" &
daemon_pids+=($!)
for _ in $(seq 50); do munge -n 2>/dev/null | unmunge >/dev/null 2>&1 && break; sleep 0.2; done
munge -n | unmunge >/dev/null || fail "munged does not answer"
slurmctld -D 2>"$work/slurm/log/slurmctld.err" &
daemon_pids+=($!)
slurmd -D -N localhost 2>"$work/slurm/log/slurmd.err" &
daemon_pids+=($!)
for _ in $(seq 100); do
  [ "$(sinfo -h -n localhost -o %t 2>/dev/null)" = idle ] && break
  sleep 0.3
done
sinfo
[ "$(sinfo -h -n localhost -o %t)" = idle ] || fail "the Slurm node did not become idle"

echo "== the Slurm array"
# The recipe as written, its paths moved to the library here; --cpus-per-task on the
# command line (it overrides the file's #SBATCH line) as this machine may have fewer
# than 4 CPUs.
sed -e "s#/shared/#$lib/#g" "$sbatch_recipe" >"$work/recipe.sbatch"
sed -e "s#$lib/#/shared/#g" "$work/recipe.sbatch" | cmp -s - "$sbatch_recipe" ||
  fail "the copy of the recipe changed more than its paths"
# sbatch --wait ends with the array: its status is the highest of the tasks'.
submit() { timeout 600 sbatch --wait --parsable --chdir="$lib" --cpus-per-task=1 "$work/recipe.sbatch"; }
job=$(submit) || fail "the array failed: $(cat "$lib"/shrink-*.log)"
echo "array job $job"
ls "$lib"/shrink-"$job"_*.log | wc -l | grep -qx 8 || fail "the array did not run 8 tasks"
ls "$lib"/reports/shard-*.jsonl | wc -l | grep -qx 8 || fail "the array did not write 8 reports"
same_as_plain "$lib/photos" "the Slurm array"
# The docs' jq recipe over the shards' reports.
cd "$lib"
merged=$(jq -s 'map(select(.type == "summary")) | {shards: length,
        all_completed: all(.status == "completed"),
        DONE: (map(.counts.DONE) | add), PASS: (map(.counts.PASS) | add),
        ERROR: (map(.counts.ERROR) | add), saved_bytes: (map(.saved_bytes) | add)}' \
    reports/shard-*.jsonl)
for f in reports/shard-*.jsonl; do
  tail -n 1 "$f" | jq -e '.type == "summary"' > /dev/null || echo "$f: that shard did not finish"
done | grep . && fail "a shard did not finish"
jq -c 'select(.type == "photo")' reports/shard-*.jsonl > photos.jsonl
cd - >/dev/null
echo "$merged"
[ "$(jq -c '[.shards, .all_completed, .DONE, .ERROR]' <<<"$merged")" = "[8,true,300,0]" ] ||
  fail "the merged reports do not count 300 photos done by 8 finished shards"
[ "$(jq -r 'select(.outcome == "DONE") | .path' "$lib/photos.jsonl" | sort -u | wc -l)" -eq 300 ] ||
  fail "the merged photo lines do not name 300 different photos done"
# Every photo once; PASS also counts the other shards' fresh outputs that a shard's walk
# met (pass_reason our_output), as many as the timing gives.
[ "$(jq -r 'select(.pass_reason != "our_output") | .path' "$lib/photos.jsonl" | sort | uniq -c |
  awk '$1 == 1' | wc -l)" -eq 320 ] || fail "the merged photo lines do not name each of 320 photos once"
[ "$(jq -r 'select(.pass_reason != "our_output") | .path' "$lib/photos.jsonl" | wc -l)" -eq 320 ] ||
  fail "the merged photo lines name a photo more than once"
# The same array again writes nothing.
stamps() { (cd "$1" && find . -type f ! -name '*.jsonl' ! -name '*.log' -printf '%p %T@ %s\n' | sort); }
stamps "$lib/photos" >"$work/before"
job2=$(submit) || fail "the second array failed"
stamps "$lib/photos" | diff -u "$work/before" - || fail "the second array changed the library"
same_as_plain "$lib/photos" "the second array"
again=$(jq -s -c 'map(select(.type == "summary")) | [length, (map(.counts.DONE) | add)]' \
  "$lib"/reports/shard-*.jsonl)
[ "$again" = "[8,0]" ] || fail "the second array counted [shards, DONE] $again"
echo "second array job $job2: nothing written"

echo "== a shard killed with -9 and run again"
killed=$work/killed
shard() {
  exec shrinkwell-cli --quiet --recursive --scale 0.5 --jobs 1 --shard "$1/2" \
    --report "$killed/reports/$2.jsonl" "$killed/photos" >/dev/null
}
(shard 0 other) || fail "shard 0 failed"
shard 1 killed &
pid=$!
# Killed once it has handled some photos, wherever it is in the next one.
for _ in $(seq 600); do
  [ "$(cat "$killed/reports/killed.jsonl" 2>/dev/null | grep -c '"outcome":"DONE"')" -ge 20 ] && break
  sleep 0.05
done
kill -9 $pid
status=0
wait $pid 2>/dev/null || status=$?
[ $status -eq 137 ] || fail "shard 1 ended with status $status before it was killed"
! grep -q '"type":"summary"' "$killed/reports/killed.jsonl" || fail "shard 1 finished before it was killed"
find "$killed/photos" -name '*.small.jpg' -printf '%P %T@\n' | sort >"$work/killed.before"
(shard 1 rerun) || fail "the re-run of shard 1 failed"
same_as_plain "$killed/photos" "the killed shard run again"
first=$(jq -r 'select(.outcome == "DONE") | .path' "$killed/reports/killed.jsonl" | sort)
second=$(jq -r 'select(.outcome == "DONE") | .path' "$killed/reports/rerun.jsonl" | sort)
[ -n "$first" ] && [ -n "$second" ] || fail "the killed run or its re-run did nothing"
[ -z "$(comm -12 <(echo "$first") <(echo "$second"))" ] || fail "a photo was done twice"
# Outputs the killed run finished keep their time: they were not written again.
find "$killed/photos" -name '*.small.jpg' -printf '%P %T@\n' | sort |
  join - "$work/killed.before" | awk '$2 != $3' | grep . && fail "an output was written twice"
echo "killed after $(wc -l <<<"$first") photos, the re-run did $(wc -l <<<"$second")"

echo "== the Kubernetes Indexed Job"
yamllint -d '{extends: default, rules: {document-start: disable}}' "$job_manifest"
# Without a server kubectl can not validate against the API's schema (it needs the
# server's discovery), but it reads the manifest as a Job and gives its command.
[ "$(kubectl label --local -f "$job_manifest" checked=yes -o jsonpath='{.apiVersion} {.kind} {.spec.completionMode}')" = \
  "batch/v1 Job Indexed" ] || fail "kubectl does not read $job_manifest as an Indexed Job"
completions=$(kubectl label --local -f "$job_manifest" checked=yes -o jsonpath='{.spec.completions}')
command=$(kubectl label --local -f "$job_manifest" checked=yes \
  -o jsonpath='{.spec.template.spec.containers[0].args[0]}')
mount=$(kubectl label --local -f "$job_manifest" checked=yes \
  -o jsonpath='{.spec.template.spec.containers[0].volumeMounts[0].mountPath}')
command=${command//$mount\//$work\/job\/}
pids=()
for ((i = 0; i < completions; i++)); do
  JOB_COMPLETION_INDEX=$i sh -c "$command" >/dev/null &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || fail "a pod's command failed"; done
same_as_plain "$work/job/photos" "the Job's $completions indexes"
[ "$(jq -s -c 'map(select(.type == "summary")) | [length, (map(.counts.DONE) | add)]' \
  "$work"/job/reports/shard-*.jsonl)" = "[$completions,300]" ] ||
  fail "the Job's reports do not count 300 photos done"

echo "== stop"
stop_daemons
! running || fail "a daemon is still running"
echo "cluster-check.sh: passed in $(($(date +%s) - started)) s"
