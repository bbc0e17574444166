#!/usr/bin/env bash
# scripts/package.sh: builds the Debian package build-package/shrinkwell_<version>_amd64.deb
# with CPack (both programs in /usr/bin, the desktop entry and icons, the manual pages, the
# shell completions and the AppStream metadata). It builds in its own folder, without the
# tests, with Debian's hardening flags (dpkg-buildflags), and strips the programs.
# Install the result with: sudo apt install ./build-package/shrinkwell_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
for tool in scdoc dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || { echo "package.sh: $tool is missing" >&2; exit 1; }
done

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
# CMake reads no CPPFLAGS; the fortify definition goes with the compiler flags.
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"

# The same sources give the same package: file times in it are those of the last commit.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}

build=build-package
rm -f "$build"/shrinkwell_*.deb
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DSHRINKWELL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB)
ls "$build"/shrinkwell_*_amd64.deb
