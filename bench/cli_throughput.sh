#!/usr/bin/env bash
# Photos per second and peak memory of shrinkwell-cli at --jobs 1 and at the default jobs.
#
#   bench/cli_throughput.sh [PHOTOS] [ROUNDS]
#
# Makes PHOTOS (default 24) photo-like JPEGs of 4000 × 3000 (ImageMagick's plasma fractal,
# quality 92) under bench/photos, then shrinks them at scale 0.5 ROUNDS times (default 3)
# per setting, removing the outputs between rounds, and prints the median wall time.
set -euo pipefail
cd "$(dirname "$0")/.."
photos=${1:-24}
rounds=${2:-3}
cli=build/src/cli/shrinkwell-cli
[ -x "$cli" ] || { cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null; cmake --build build -j"$(nproc)" --target shrinkwell-cli; }
command -v convert >/dev/null || { apt-get update -qq && apt-get install -y -qq imagemagick >/dev/null; }
command -v /usr/bin/time >/dev/null && [ -x /usr/bin/time ] || { apt-get update -qq && apt-get install -y -qq time >/dev/null; }

set_dir=bench/photos/plasma-4000x3000
mkdir -p "$set_dir"
for i in $(seq 1 "$photos"); do
  f=$set_dir/p$i.jpg
  [ -f "$f" ] || convert -size 4000x3000 -seed "$i" plasma:fractal -blur 0x1 -quality 92 "$f"
done
bytes=$(du -cb "$set_dir"/p*.jpg | tail -n 1 | cut -f1)
echo "set: $photos photos of 4000x3000, $((bytes / 1024 / 1024)) MiB, scale 0.5, $(nproc) cores"

measure() {  # jobs -> "median_seconds peak_kib"
  local jobs=$1 times=() peak=0
  for _ in $(seq 1 "$rounds"); do
    rm -f "$set_dir"/*.small.jpg
    local out
    out=$( { /usr/bin/time -f '%e %M' "$cli" --quiet --scale 0.5 --jobs "$jobs" "$set_dir" >/dev/null; } 2>&1 | tail -n 1)
    times+=("${out% *}")
    local kib=${out#* }
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  rm -f "$set_dir"/*.small.jpg
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  echo "$median $peak"
}

printf '%-14s %10s %12s %14s\n' "jobs" "median s" "photos/s" "peak MiB"
read -r one_s one_kib < <(measure 1)
row() { awk -v j="$1" -v s="$2" -v k="$3" -v n="$photos" 'BEGIN { printf "%-14s %10.2f %12.2f %14.1f\n", j, s, n / s, k / 1024 }'; }
row 1 "$one_s" "$one_kib"
read -r all_s all_kib < <(measure "$(nproc)")
row "$(nproc) (default)" "$all_s" "$all_kib"
awk -v a="$one_s" -v b="$all_s" 'BEGIN { printf "speed-up of the default over one job: %.2f x\n", a / b }'
