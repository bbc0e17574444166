#!/usr/bin/env bash
# Phone photos through whole runs, read back with exiftool: a Motion Photo's video (Google's
# Container directory, its older MicroVideo form, a phone maker's SEFT trailer) goes into the
# output byte for byte with the claims pointing at it, an Ultra HDR gain map is shrunk with the
# photo and indexed again, --drop-motion and --drop-hdr take them out whole, an output format
# that cannot hold them passes the photo by, bytes after the end that are no known part pass
# the photo by untouched, and padding is dropped as ever.
#
#   phone_photos.sh CLI MAKE_PHOTO
set -u
cli=$1 maker=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Layout (a make_photo kind), its video (google: a Container item, micro: MicroVideoOffset,
# seft: the trailer), its gain map, and "unknown" for data no output may drop.
layouts="
motion-google      google -   -
motion-microvideo  micro  -   -
motion-seft        seft   -   -
ultrahdr           -      hdr -
ultrahdr-motion    google hdr -
mpf-preview        -      -   -
trailer-unknown    -      -   unknown
trailer-zeros      -      -   -
trailer-ff         -      -   -
trailer-stray      -      -   -
minolta-preview    -      -   -
fotostation        -      -   -
"
# Run name, the output's suffix after the photo's name (- : over the photo), arguments.
runs="
beside        .small.jpg  -s 0.5 -t 1000
overwrite     -           -s 0.5 --overwrite
keep          -           -s 0.5 --overwrite --keep-metadata
drop-motion   -           -s 0.5 --overwrite --drop-motion
drop-hdr      -           -s 0.5 --overwrite --drop-hdr
webp          .small.webp -s 0.5 --format webp
webp-dropped  .small.webp -s 0.5 --format webp --drop-motion --drop-hdr
"

fail=0
failed() { echo "$run: $*"; fail=1; }

orig=$work/orig
mkdir -p "$orig"
while read -r name _; do
  [ -n "$name" ] && "$maker" "$orig/$name.jpg" 2400 1800 "$name"
done <<<"$layouts"

# What exiftool reads of FILES, into FOLDER: <file>.tags (the tags below, one per line as
# "[Group] Tag : value"), the video right after the JPEG's end (<file>.trailer-video), the
# SEFT trailer's video (<file>.seft-video), the second MPF picture (<file>.gain-map) and its
# own tags (<file>.gain-map.tags). A file holding no such part gets no such file.
probe() {
  local into=$1
  shift
  mkdir -p "$into"
  exiftool -q -q -a -G1 -s -struct -validate -warning -ImageSize -XMP-GCamera:all \
    -XMP-Container:Directory -XMP-hdrgm:all -Samsung:EmbeddedVideoType -w "$into/%f.%e.tags" "$@"
  exiftool -q -q -ee -b -EmbeddedVideo -w "$into/%f.%e.trailer-video" "$@"
  exiftool -q -q -b -EmbeddedVideoFile -w "$into/%f.%e.seft-video" "$@"
  exiftool -q -q -b -MPImage2 -w "$into/%f.%e.gain-map" "$@"
  if ls "$into"/*.gain-map >/dev/null 2>&1; then
    exiftool -q -q -a -G1 -s -ImageSize -XMP-hdrgm:Version -w "$into/%f.%e.tags" "$into"/*.gain-map
  fi
}
# tag PROBE GROUP TAG: the value exiftool read (empty when there is none).
tag() {
  [ -f "$1.tags" ] || return 0
  awk -v g="[$2]" -v t="$3" '$1 == g && $2 == t { sub(/^[^:]*: /, ""); print; exit }' "$1.tags"
}
# item_length PROBE SEMANTIC: Item:Length of the Container directory's item.
item_length() {
  tag "$1" XMP-Container Directory | grep -o "Length=[0-9]*[^}]*Semantic=$2}" |
    sed 's/^Length=\([0-9]*\).*/\1/'
}
# claimed_video PROBE FILE: prints the video where the file's metadata says it is.
claimed_video() {
  local length=""
  if [ "$(tag "$1" XMP-GCamera MotionPhoto)" = 1 ]; then
    length=$(item_length "$1" MotionPhoto)
  elif [ "$(tag "$1" XMP-GCamera MicroVideo)" = 1 ]; then
    length=$(tag "$1" XMP-GCamera MicroVideoOffset)
  elif [ -f "$1.seft-video" ]; then
    cat "$1.seft-video"
  fi
  [ -n "$length" ] && tail -c "$length" "$2"
}
size_near() {  # size_near WxH WxH: each side within 1 pixel
  local a=${1%x*} b=${1#*x} c=${2%x*} d=${2#*x}
  [ "$1" != "" ] && [ "$2" != "" ] && [ $((a - c)) -le 1 ] && [ $((c - a)) -le 1 ] &&
    [ $((b - d)) -le 1 ] && [ $((d - b)) -le 1 ]
}

run=originals
probe "$work/probe-orig" "$orig"/*.jpg
while read -r name video hdr _; do
  [ -n "$name" ] || continue
  p=$work/probe-orig/$name.jpg
  box=$(claimed_video "$p" "$orig/$name.jpg" | head -c 8 | tail -c 4)
  [ "$video" = - ] || [ "$box" = ftyp ] ||
    failed "$name: the fixture's video is not where it says"
  [ "$hdr" = - ] || [ "$(tag "$p.gain-map" Composite ImageSize)" = 600x450 ] ||
    failed "$name: the fixture's gain map is not read"
done <<<"$layouts"

# logged LOG OUTCOME PATH: the log has the photo's line.
logged() { awk -v p="[$2] $3, " 'index($0, p) == 1 { found = 1 } END { exit !found }' "$1"; }

# check_output NAME VIDEO HDR OUTPUT PROBE: the output carries what the run keeps ($keep_video,
# $keep_hdr) and holds no trace of what it drops.
check_output() {
  local name=$1 video=$2 hdr=$3 out=$4 p=$5 o=$work/probe-orig/$1.jpg
  [ "$(tag "$p" Composite ImageSize)" = 1200x900 ] || failed "$name: output not 1200x900"
  [ "$(tag "$p" ExifTool Validate)" = OK ] ||
    failed "$name: exiftool validates it as $(tag "$p" ExifTool Validate)"
  if [ "$video" != - ] && [ "$keep_video" = 1 ]; then
    claimed_video "$p" "$out" | cmp -s - <(claimed_video "$o" "$orig/$name.jpg") ||
      failed "$name: the video the output's metadata points at is not the photo's"
    if [ "$hdr" = - ] && [ "$video" != seft ]; then
      cmp -s "$p.trailer-video" "$o.trailer-video" || failed "$name: no video right after the end"
    fi
  elif [ "$video" != - ]; then
    if [ -n "$(tag "$p" XMP-GCamera MotionPhoto)$(tag "$p" XMP-GCamera MicroVideo)" ] ||
      [ -n "$(tag "$p" Samsung EmbeddedVideoType)$(item_length "$p" MotionPhoto)" ] ||
      [ -e "$p.trailer-video" ] || [ -e "$p.seft-video" ]; then
      failed "$name: the video or a claim of it is left"
    fi
  fi
  if [ "$hdr" != - ] && [ "$keep_hdr" = 1 ]; then
    local size half
    size=$(tag "$o.gain-map" Composite ImageSize)
    half=$((${size%x*} / 2))x$((${size#*x} / 2))
    size_near "$(tag "$p.gain-map" Composite ImageSize)" "$half" ||
      failed "$name: the gain map is not $half"
    [ "$(item_length "$p" GainMap)" = "$(stat -c %s "$p.gain-map" 2>/dev/null)" ] ||
      failed "$name: the directory's GainMap length is not the gain map's"
    [ "$(tag "$p" XMP-hdrgm Version)/$(tag "$p.gain-map" XMP-hdrgm Version)" = 1.0/1.0 ] ||
      failed "$name: hdrgm:Version lost"
  elif [ "$hdr" != - ]; then
    if [ -e "$p.gain-map" ] || grep -q '^\[XMP-hdrgm\]' "$p.tags" ||
      [ -n "$(item_length "$p" GainMap)" ]; then
      failed "$name: the gain map or its XMP is left"
    fi
  fi
}

while read -r run suffix args; do
  [ -n "$run" ] || continue
  dir=$work/$run keep_video=1 keep_hdr=1
  [[ $args == *--drop-motion* ]] && keep_video=0
  [[ $args == *--drop-hdr* ]] && keep_hdr=0
  cp -r "$orig" "$dir"
  # shellcheck disable=SC2086
  "$cli" $args "$dir" >"$work/$run.log" 2>"$work/$run.err" </dev/null ||
    failed "exit status $?"
  outputs=() done_rows=()
  while read -r name video hdr unknown; do
    [ -n "$name" ] || continue
    photo=$dir/$name.jpg out=$photo${suffix#-}
    passes=0
    [ "$unknown" = unknown ] && passes=1
    if [ "$suffix" = .small.webp ]; then
      [ "$video" != - ] && [ "$keep_video" = 1 ] && passes=1
      [ "$hdr" != - ] && [ "$keep_hdr" = 1 ] && passes=1
    fi
    if [ "$passes" = 1 ]; then
      logged "$work/$run.log" PASS "$photo" || failed "$name: no [PASS] line"
      grep -qF -- "shrinkwell-cli: $photo: " "$work/$run.err" ||
        failed "$name: no note on standard error"
      cmp -s "$photo" "$orig/$name.jpg" || failed "$name: passed by, but changed"
      [ "$suffix" = - ] || [ ! -e "$out" ] || failed "$name: passed by, but written"
    else
      logged "$work/$run.log" DONE "$photo" || failed "$name: no [DONE] line"
      [ "$suffix" = - ] || cmp -s "$photo" "$orig/$name.jpg" || failed "$name: the photo changed"
      if [ -e "$out" ]; then
        outputs+=("$out") done_rows+=("$name $video $hdr $out")
      else
        failed "$name: no ${out##*/}"
      fi
    fi
  done <<<"$layouts"
  [ ${#outputs[@]} = 0 ] || probe "$work/probe-$run" "${outputs[@]}"
  for row in "${done_rows[@]}"; do
    read -r name video hdr out <<<"$row"
    check_output "$name" "$video" "$hdr" "$out" "$work/probe-$run/${out##*/}"
  done

  # A second run beside: the outputs are known as this program's, whatever they carry.
  if [ "$run" = beside ]; then
    cp -r "$dir" "$dir-first"
    # shellcheck disable=SC2086
    "$cli" $args "$dir" >"$work/$run-again.log" 2>"$work/$run-again.err" </dev/null ||
      failed "second run: exit status $?"
    for out in "${outputs[@]}"; do
      logged "$work/$run-again.log" PASS "$out" ||
        failed "second run: no [PASS] line for ${out##*/}"
      cmp -s "$out" "$dir-first/${out##*/}" || failed "second run: ${out##*/} changed"
    done
    for again in "$dir"/*.small.jpg.small.*; do
      [ -e "$again" ] && failed "second run: ${again##*/} written"
    done
  fi
done <<<"$runs"

if [ "$fail" != 0 ]; then
  for f in "$work"/*.log "$work"/*.err; do echo "--- ${f##*/}"; cat "$f"; done
  exit 1
fi
echo ok
