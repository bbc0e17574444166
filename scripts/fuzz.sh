#!/usr/bin/env bash
# Fuzzes every decoder of the image layer, the output stamp's reader and placing, the
# metadata layer over libexiv2 and the parts a phone appends after a JPEG's picture, with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, seeded from generated fixtures and the regression files kept in
# fuzz/regressions/<target>/ (each a file that once crashed, leaked or hung a target).
#
#   scripts/fuzz.sh [SECONDS_EACH] [FORMAT...]     (default 20 seconds, every format)
#
# The regression files are replayed first. New findings land in build-fuzz/findings/.
# FUZZ_SEED=N fixes libFuzzer's random seed, so that a short pass explores the same inputs
# on every machine (CI); unset, every run explores new ones.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
formats=("$@")
[ ${#formats[@]} -gt 0 ] || formats=(bmp gif heif jpeg metadata phone png stamp tiff webp)
./scripts/install-deps.sh
if ! command -v clang++-14 >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null |
  grep -q 'ok installed'; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang-14 libclang-rt-14-dev >/dev/null
fi
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSHRINKWELL_FUZZ=ON -DSHRINKWELL_BUILD_APP=OFF -DSHRINKWELL_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzzers
build-fuzz/fuzz/make_fuzz_seeds build-fuzz/fuzz/seeds >/dev/null
mkdir -p build-fuzz/findings
for format in "${formats[@]}"; do
  target=build-fuzz/fuzz/fuzz_$format
  if [ -d "fuzz/regressions/$format" ]; then
    "$target" -runs=0 -rss_limit_mb=2048 -timeout=10 "fuzz/regressions/$format" 2>&1 | tail -n 1
  fi
  mkdir -p "build-fuzz/corpus/$format"
  "$target" -max_total_time="$seconds" -seed="${FUZZ_SEED:-0}" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/findings/$format-" \
    "build-fuzz/corpus/$format" "build-fuzz/fuzz/seeds/$format" 2>&1 |
    grep -E '^(Done|stat::number_of_executed_units|==.*ERROR|SUMMARY)' || true
  if ls build-fuzz/findings/"$format"-* >/dev/null 2>&1; then
    echo "fuzz: $format found something: $(ls build-fuzz/findings/"$format"-*)"
    exit 1
  fi
done
echo "fuzz: ${#formats[@]} targets, $seconds s each, nothing found"
