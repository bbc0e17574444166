#!/usr/bin/env bash
# scripts/setup.sh run   installs what is missing, builds, and starts the window
# scripts/setup.sh test  installs what is missing, builds, and runs every test
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-run}
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
case $mode in
  run)
    # Qt would abort with a page of its own; one line says what is missing.
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
      echo "setup.sh: built; the window needs a display (DISPLAY or WAYLAND_DISPLAY is unset): run build/src/app/shrinkwell from a desktop session, or use build/src/cli/shrinkwell-cli here" >&2
      exit 1
    fi
    exec ./build/src/app/shrinkwell ;;
  test) ctest --test-dir build --output-on-failure -j"$(nproc)" ;;
  *) echo "usage: scripts/setup.sh run|test" >&2; exit 2 ;;
esac
