#!/usr/bin/env bash
# Shows that a browser renders the JPEG XL files this program writes: makes two photos,
# turns each into a .jxl with --lossless-jxl and into a shrunk copy with --format jxl, puts
# the four on a page with their names and sizes, and saves headless Chromium's picture of it
# (jxl-in-chromium.png). A file Chromium cannot decode shows as a broken-image icon there.
#
# Usage: scripts/jxl-screenshot.sh [BUILD_DIR] [OUT_DIR]
#   BUILD_DIR  a build of this project holding shrinkwell-cli and make_photo (default: build)
#   OUT_DIR    where the picture goes (default: docs)
# Needs: chromium (Debian's; it decodes JPEG XL without any flag), ImageMagick (convert).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
out=${2:-$repo/docs}
cli=$(find "$build" -type f -name shrinkwell-cli -perm -u+x | head -n 1)
make_photo=$(find "$build" -type f -name make_photo -perm -u+x | head -n 1)
[[ -x "$cli" && -x "$make_photo" ]] || { echo "no shrinkwell-cli or make_photo under $build" >&2; exit 1; }
for tool in chromium convert; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install chromium imagemagick)" >&2; exit 1; }
done
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d /tmp/jxlshot.XXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/photos"
convert -size 2400x1600 plasma:skyblue-seagreen -blur 0x2 -quality 92 "$work/photos/lake.jpg"
"$make_photo" "$work/photos/bands.jpg" 2400 1600 jpeg
"$cli" -q --lossless-jxl "$work/photos" >/dev/null
"$cli" -q -t 1000 -s 0.5 --format jxl -o "$work/shrunk" "$work/photos" >/dev/null

# One figure per file: the picture at a fixed width, its path under the work folder, how it
# was made, and its bytes.
figures=""
for entry in "photos/lake.jpg.jxl|--lossless-jxl" "photos/bands.jpg.jxl|--lossless-jxl" \
             "shrunk/lake.jpg.jxl|-s 0.5 --format jxl" "shrunk/bands.jpg.jxl|-s 0.5 --format jxl"; do
  file=${entry%%|*}
  how=${entry#*|}
  [[ -f "$work/$file" ]] || { echo "shrinkwell-cli did not write $file" >&2; exit 1; }
  bytes=$(stat -c %s "$work/$file")
  figures+="<figure><img src=\"$file\" width=\"540\"><figcaption><b>$file</b> &middot; $how &middot; $bytes bytes</figcaption></figure>"
done
cat > "$work/page.html" <<EOF
<!doctype html><meta charset="utf-8">
<style>body{font:15px sans-serif;margin:16px;display:grid;grid-template-columns:repeat(2,580px);gap:0 24px}
figure{margin:0 0 12px}figcaption{margin-top:4px}</style>
<body>$figures</body>
EOF

# As root Chromium refuses to start without --no-sandbox; an ordinary user keeps the sandbox.
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
chromium --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$work/profile" "${sandbox[@]}" \
  --hide-scrollbars --screenshot="$out/jxl-in-chromium.png" --window-size=1280,800 \
  "file://$work/page.html" >/dev/null 2>&1
[[ -s "$out/jxl-in-chromium.png" ]] || { echo "chromium wrote no screenshot" >&2; exit 1; }
echo "$out/jxl-in-chromium.png"
