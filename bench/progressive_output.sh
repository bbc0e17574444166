#!/usr/bin/env bash
# What progressive JPEG output would save and cost against the sequential, Huffman-optimised
# output shrinkwell-cli writes: the same pixels (the shrunk photos of a folder, decoded) are
# encoded both ways at quality 75 with libjpeg-turbo's cjpeg, and bytes and encode time
# are compared.
#
#   bench/progressive_output.sh FOLDER_OF_SMALL_JPEGS
set -euo pipefail
dir=${1:?folder of shrunk photos (*.small.jpg)}
command -v cjpeg >/dev/null || { apt-get update -qq && apt-get install -y -qq libjpeg-turbo-progs >/dev/null; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in "$dir"/*.small.jpg; do djpeg -ppm "$f" >"$work/$(basename "$f").ppm"; done

encode() {  # flags... -> "seconds bytes"
  local start end bytes=0
  start=$(date +%s.%N)
  for p in "$work"/*.ppm; do cjpeg -quality 75 "$@" "$p" >"$p.jpg"; done
  end=$(date +%s.%N)
  for j in "$work"/*.ppm.jpg; do bytes=$((bytes + $(stat -c %s "$j"))); done
  echo "$(echo "$end - $start" | awk '{print $1 - $3}') $bytes"
}
read -r seq_s seq_b < <(encode -optimize)
read -r prog_s prog_b < <(encode -optimize -progressive)
n=$(ls "$work"/*.ppm | wc -l)
awk -v n="$n" -v ss="$seq_s" -v sb="$seq_b" -v ps="$prog_s" -v pb="$prog_b" 'BEGIN {
  printf "%d photos\n", n
  printf "sequential, optimised Huffman: %10d bytes %6.2f s\n", sb, ss
  printf "progressive:                   %10d bytes %6.2f s\n", pb, ps
  printf "progressive saves %.1f %% of the bytes and costs %.2f x the encode time\n", 100 * (1 - pb / sb), ps / ss
}'
