#!/bin/sh
# Lists every engine header that no test of its own folder includes: src/engine/D/x.h counts
# as covered when a file tests/engine/D/*.cpp (tests/engine/*.cpp for a top-level header)
# holds #include "D/x.h". Prints the uncovered headers and the count; exits 1 when any is
# uncovered. Run from anywhere: ./scripts/check-test-coverage.sh [tree]
set -eu
cd "${1:-$(dirname "$0")/..}"
total=0
covered=0
for header in $(cd src/engine && find . -name '*.h' | sed 's|^\./||' | sort); do
  total=$((total + 1))
  folder=$(dirname "$header")
  [ "$folder" = . ] && folder=""
  if grep -qsF "#include \"$header\"" tests/engine/${folder:+$folder/}*.cpp; then
    covered=$((covered + 1))
  else
    echo "uncovered: src/engine/$header"
  fi
done
echo "engine headers included by a test of their folder: $covered of $total"
[ "$covered" -eq "$total" ]
