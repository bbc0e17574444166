#!/usr/bin/env bash
# The test suite again under the sanitizers: AddressSanitizer with UndefinedBehaviorSanitizer
# over every test, and ThreadSanitizer over the tests that run photos in parallel and the
# window's worker. Builds into build-asan/ and build-tsan/.
#
#   scripts/sanitize.sh [asan|tsan]...   (both when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(asan tsan)
jobs=$(nproc)

for kind in "${kinds[@]}"; do
  case $kind in
    asan)
      flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
      filter="."
      folders=(.)
      ;;
    tsan)
      flags="-fsanitize=thread"
      # The engine's parallel walk, the count beside it, shards run at once, photos whose
      # metadata is carried over at once, a watch's event thread beside its run, and the
      # window's worker; the rest runs on one thread. Only their folders are built.
      filter="engine\\.(ShrinkRun|WalkFolder|HostileFolder|PhotoCount|KeepMetadataInARun|PhotoMetadata\\.PhotosOnManyThreads|FolderWatch|ArrivalQueue)|engine\\.[A-Za-z]+/(PhotoCountRules|ShardCoverage|ShardsAtOnce|OutputFolder)\\.|^app_"
      folders=(tests/engine tests/app)
      ;;
    *) echo "usage: scripts/sanitize.sh [asan|tsan]..." >&2; exit 2 ;;
  esac
  # -O1 with line tables: what the sanitizers' reports need, in half the build time of -O2 -g.
  cmake -S . -B "build-$kind" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
  # The build runs the test binaries too (to list their tests, some of which encode their
  # fixtures then), so it gets the same suppressions as the run.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp" \
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp"
  for folder in "${folders[@]}"; do cmake --build "build-$kind/$folder" -j"$jobs"; done
  ctest --test-dir "build-$kind" --output-on-failure -j"$jobs" -R "$filter"
done
