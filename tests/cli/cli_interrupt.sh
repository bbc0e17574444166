#!/usr/bin/env bash
# Ctrl-C acts as Stop: the photos begun are finished and logged, the summary is printed,
# nothing half-written is left, and the exit status is 130.
set -u
cli=$1 maker=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dir=$work/photos
mkdir -p "$dir"
for i in $(seq 1 40); do "$maker" "$dir/p$i.jpg" 3000 2000; done

"$cli" --jobs 1 --scale 0.5 --overwrite "$dir" >"$work/stdout" 2>"$work/stderr" </dev/null &
pid=$!
for _ in $(seq 1 600); do
  grep -q '^\[DONE\]' "$work/stdout" 2>/dev/null && break
  sleep 0.02
done
kill -INT "$pid"
wait "$pid"
status=$?

fail=0
[ "$status" = 130 ] || { echo "exit status $status, wanted 130"; fail=1; }
tail -n 1 "$work/stdout" | grep -q -x -E '已节省: [0-9]+\.[0-9]{2} MB' || { echo "no summary line last"; fail=1; }
done_lines=$(grep -c '^\[DONE\]' "$work/stdout")
[ "$done_lines" -ge 1 ] && [ "$done_lines" -lt 40 ] || { echo "$done_lines photos done, wanted some but not all"; fail=1; }
ls -A "$dir" | grep -q '^\.shrinkwell-' && { echo "temporary file left behind"; fail=1; }
[ "$fail" = 0 ] || { cat "$work/stdout" "$work/stderr"; exit 1; }
echo "ok ($done_lines of 40 photos done before the stop)"
