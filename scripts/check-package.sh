#!/usr/bin/env bash
# scripts/check-package.sh [MAKE_PHOTO]: builds the Debian package (scripts/package.sh),
# checks it with lintian, installs it with apt-get, runs the installed programs from
# /usr/bin over photos made by MAKE_PHOTO (the tests' fixture maker, by default from
# build/), looks up the manual pages, then purges the package and checks that none of its
# files is left. As root: it installs and removes a package. Continuous integration runs it
# after the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
maker=$(realpath "${1:-build/tests/support/make_photo}")
[ -x "$maker" ] || { echo "check-package.sh: no fixture maker at $maker" >&2; exit 2; }

./scripts/package.sh
deb=$(ls build-package/shrinkwell_*_amd64.deb)
version=$(dpkg-deb -f "$deb" Version)

echo "== lintian"
lintian --fail-on error --display-info "$deb"

echo "== install"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb"
fail() { echo "check-package.sh: $*" >&2; exit 1; }

echo "== the installed programs"
[ "$(/usr/bin/shrinkwell-cli --version)" = "shrinkwell-cli $version" ] ||
  fail "shrinkwell-cli --version is not $version"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/photos/sub"
"$maker" "$work/photos/a.jpg" 2400 1800
"$maker" "$work/photos/sub/b.png" 1600 1200 png
"$maker" "$work/photos/small.jpg" 800 600
/usr/bin/shrinkwell-cli --quiet --scale 0.5 --threshold 1000 --recursive "$work/photos" \
  >"$work/log" || fail "the run over generated photos failed: $(cat "$work/log")"
cat "$work/log"
grep -qF "[DONE] $work/photos/a.jpg, 2400, 1800 => 1200, 900, " "$work/log" || fail "a.jpg not shrunk"
grep -qF "[DONE] $work/photos/sub/b.png, 1600, 1200 => 800, 600, " "$work/log" ||
  fail "sub/b.png not shrunk"
grep -qxF "[PASS] $work/photos/small.jpg, 800, 600" "$work/log" || fail "small.jpg not passed by"
file "$work/photos/a.jpg.small.jpg" | grep -q "JPEG image data.*1200x900" ||
  fail "a.jpg.small.jpg is not a 1200x900 JPEG"
file "$work/photos/sub/b.png.small.jpg" | grep -q "JPEG image data.*800x600" ||
  fail "sub/b.png.small.jpg is not an 800x600 JPEG"
! ldd /usr/bin/shrinkwell /usr/bin/shrinkwell-cli | grep -F "not found" ||
  fail "a library of the programs is missing"
# The window starts and stays up until it is ended (status 124 from timeout).
status=0
QT_QPA_PLATFORM=offscreen timeout 5 /usr/bin/shrinkwell "$work/photos" || status=$?
[ $status -eq 124 ] || fail "the window ended by itself with status $status"

echo "== the watch's user service"
tests/packaging/watch_service.sh /usr/lib/systemd/user/shrinkwell-watch@.service \
  "$maker" || fail "the user service does not keep a folder small"
tests/packaging/watch_sandbox.sh /usr/lib/systemd/user/shrinkwell-watch@.service "$maker" ||
  fail "the user service does not work in its sandbox under a user manager"

echo "== manual pages"
man -w shrinkwell-cli && man -w shrinkwell || fail "a manual page is missing"

echo "== purge"
DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq shrinkwell
! dpkg-query -W -f='${Status}\n' shrinkwell 2>/dev/null | grep -q installed ||
  fail "shrinkwell is still installed"
left=0
while IFS= read -r path; do
  path=/${path#./}
  path=${path%/}
  if [ -L "$path" ] || [ -f "$path" ]; then
    echo "left behind: $path"; left=1
  elif [ -d "$path" ] && [ -z "$(ls -A "$path")" ] && ! dpkg -S "$path" >/dev/null 2>&1; then
    echo "left behind, empty and owned by no package: $path"; left=1
  fi
done < <(dpkg-deb --fsys-tarfile "$deb" | tar -t)
[ $left -eq 0 ] || fail "files of the package are left after the purge"
echo "check-package.sh: $deb installs, runs, and purges without a trace"
