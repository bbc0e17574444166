#!/usr/bin/env bash
# A stereo photo (.mpo) shrunk over itself through a whole run, read back with exiftool: the
# file is still an MPO of two pictures of type disparity, the second one a JPEG of the
# first's reduced sides; a second run passes it by as shrunk before and writes nothing.
#
#   stereo_mpo.sh CLI MAKE_PHOTO
set -u
cli=$1 maker=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
photo=$work/pair.mpo
"$maker" "$photo" 2400 1800 stereo-mpo
fail=0
failed() { echo "$*"; fail=1; }

out=$("$cli" -s 0.5 -e mpo --overwrite "$work" 2>&1)
[ $? = 0 ] || failed "first run: exit status not 0"
grep -qx "\[DONE\] $photo, 2400, 1800 => 1200, 900, .*" <<<"$out" || failed "first run: no DONE line"
[ "$(exiftool -q -q -s3 -FileType "$photo")" = MPO ] || failed "not an MPO"
[ "$(exiftool -q -q -s3 -MPF:NumberOfImages "$photo")" = 2 ] || failed "not two pictures"
types=$(exiftool -q -q -a -s3 -MPImageType "$photo" | sort -u)
[ "$types" = "Multi-frame Disparity" ] || failed "picture types: $types"
exiftool -q -q -b -MPImage2 "$photo" >"$work/eye"
[ "$(exiftool -q -q -s3 -ImageSize "$work/eye")" = 1200x900 ] || failed "second picture not 1200x900"

cp "$photo" "$work/after-first"
out2=$("$cli" -s 0.5 -e mpo --overwrite "$work" 2>&1)
[ $? = 0 ] || failed "second run: exit status not 0"
grep -qx "\[PASS\] $photo, 1200, 900" <<<"$out2" || failed "second run: not passed by"
cmp -s "$photo" "$work/after-first" || failed "second run changed the photo"
if [ "$fail" != 0 ]; then
  printf -- '--- first run\n%s\n--- second run\n%s\n' "$out" "$out2"
  exit 1
fi
