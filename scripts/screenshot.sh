#!/usr/bin/env bash
# Starts the window under Xvfb with a CJK font, chooses a folder of generated photos,
# runs a small batch and saves two screenshots: the window and the about box.
#
# Usage: scripts/screenshot.sh [BUILD_DIR] [OUT_DIR]
#   BUILD_DIR  a build of this project holding src/app/shrinkwell (default: build)
#   OUT_DIR    where window.png and about.png go (default: docs)
# Needs: Xvfb, xauth, xdotool, ImageMagick (convert, import), fonts-noto-cjk.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
out=${2:-$repo/docs}
program=$(find "$build" -type f -name shrinkwell -perm -u+x | head -n 1)
[[ -x "$program" ]] || { echo "no shrinkwell program under $build" >&2; exit 1; }
for tool in Xvfb xauth xdotool convert import; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install xvfb xauth xdotool imagemagick)" >&2; exit 1; }
done
fc-list : family | grep -i "Noto Sans CJK" >/dev/null || { echo "missing fonts-noto-cjk" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d /tmp/sw.XXXX)  # short, so that the log lines fit
cleanup() {
  [[ -n "${app_pid:-}" ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n "${xvfb_pid:-}" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A home whose desktop folder holds a few photos: the tree's root "桌面" is that folder.
export HOME=$work/home
desktop=$HOME/Desktop
mkdir -p "$desktop/旅行" "$HOME/.config"
echo 'XDG_DESKTOP_DIR="$HOME/Desktop"' > "$HOME/.config/user-dirs.dirs"
convert -size 2400x1800 plasma:skyblue-seagreen -blur 0x2 -quality 95 "$desktop/lake.jpg"
# Enough large photos that the run is still going when the window is captured.
convert -size 1000x750 plasma:gold-firebrick -resize 4000x3000 -quality 95 "$desktop/IMG_1001.jpg"
for n in $(seq 1002 1012); do cp "$desktop/IMG_1001.jpg" "$desktop/IMG_$n.jpg"; done
convert -size 3000x2000 gradient:orange-purple -quality 95 "$desktop/sunset.jpg"
convert -size 1600x1200 plasma:wheat-tan -quality 92 "$desktop/small.jpg"
convert -size 2048x1536 plasma:white-grey "$desktop/snow.png"
echo "not a photo" > "$desktop/notes.jpg"

display=:97
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

export LANG=C.UTF-8 QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
"$program" >"$work/program.log" 2>&1 &
app_pid=$!

window_of() {  # waits for a window whose name starts with $1 and prints its id
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -n 1) && [[ -n "$id" ]] && break
    sleep 0.1
  done
  [[ -n "$id" ]] || { echo "no window named $1" >&2; cat "$work/program.log" >&2; exit 1; }
  echo "$id"
}
main=$(window_of "瘦影工坊")
xdotool windowfocus --sync "$main"
sleep 0.5

# The focus starts in the extension field. Three Tabs reach the folder tree, where Down and
# Up select the root "桌面" (the desktop folder); choosing a folder rewrites the fields, so
# the scale is typed afterwards (two Shift+Tabs back); five Tabs then reach Start.
xdotool key --delay 120 Tab Tab Tab Down Up
sleep 0.5
xdotool key --delay 120 shift+Tab shift+Tab ctrl+a
xdotool type --delay 60 "0.5"
xdotool key --delay 120 Tab Tab Tab Tab Tab space
confirm=$(window_of "提示")
sleep 0.3
xdotool windowfocus --sync "$confirm"; xdotool key Return
# The window is captured while the run log fills, once the first copy has been written.
copies() { find "$desktop" -name '*.small.jpg' | wc -l; }
for _ in $(seq 300); do (( $(copies) >= 1 )) && break; sleep 0.05; done
import -window "$main" "$out/window.png"
# Fifteen photos reach the threshold of 2000 pixels; the run is over when their copies exist.
for _ in $(seq 600); do (( $(copies) >= 15 )) && break; sleep 0.1; done
sleep 1

xdotool windowfocus --sync "$main"
xdotool key alt+a
about=$(window_of "关于 Shrinkwell")
sleep 0.5
import -window "$about" "$out/about.png"
xdotool windowfocus --sync "$about"; xdotool key Escape
echo "saved $out/window.png and $out/about.png"
