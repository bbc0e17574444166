#!/usr/bin/env bash
# Starts the window under Xvfb with a CJK font on folders of generated photos and saves the
# README's screenshots: the window during a run with its progress bar (window.png), the
# confirmation box (confirm.png), the window after that run, which met a file that is no
# photo, with its summary (after-run.png) and with its log brought back (after-run-log.png),
# the options dialog (options.png), the about box (about.png), the confirmation box of a run
# beside the photos, over them with the Trash and over them for good, each answered No
# (confirm-beside.png, confirm-trash.png, confirm-replace.png), and the window at
# QT_SCALE_FACTOR=2 on a folder with a long path during a run
# with its confirmation box (window-scale2.png, confirm-scale2.png); and at 1280 x 800 and
# 1920 x 1080 the window after a run with the failure's reason under the log, the options
# over it, and the preview of a photo (window-failure-W.png, window-options-W.png,
# window-preview-W.png).
#
# Usage: scripts/screenshot.sh [BUILD_DIR] [OUT_DIR]
#   BUILD_DIR  a build of this project holding src/app/shrinkwell (default: build)
#   OUT_DIR    where the pictures go (default: docs)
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

work=$(mktemp -d /tmp/sw.XXXX)  # short, so that the log lines of the first run fit
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A home whose desktop folder holds a few photos: the tree's root "桌面" is that folder.
export HOME=$work/home
desktop=$HOME/Desktop
long=$desktop/旅行/2019年夏天在海边度过的一个星期/第二天早上在灯塔附近拍的照片/原始文件和备份
mkdir -p "$long" "$HOME/.config"
echo 'XDG_DESKTOP_DIR="$HOME/Desktop"' > "$HOME/.config/user-dirs.dirs"
convert -size 2400x1800 plasma:skyblue-seagreen -blur 0x2 -quality 95 "$desktop/lake.jpg"
# Enough large photos that the run is still going when the window is captured.
convert -size 1000x750 plasma:gold-firebrick -resize 4000x3000 -quality 95 "$desktop/IMG_1001.jpg"
for n in $(seq 1002 1016); do cp "$desktop/IMG_1001.jpg" "$desktop/IMG_$n.jpg"; done
for n in $(seq 2001 2012); do cp "$desktop/IMG_1001.jpg" "$long/灯塔_IMG_$n.jpg"; done
convert -size 3000x2000 gradient:orange-purple -quality 95 "$desktop/sunset.jpg"
convert -size 1600x1200 plasma:wheat-tan -quality 92 "$desktop/small.jpg"
convert -size 2048x1536 plasma:white-grey "$desktop/snow.png"
echo "not a photo" > "$desktop/notes.jpg"

display=:97
Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

export LANG=C.UTF-8 QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

# Waits for a visible window that `xdotool search --onlyvisible ARGS...` finds and prints
# the id of the first (PICK head) or last (PICK tail) one; WHAT names it in the error.
wait_for_window() {  # WHAT PICK ARGS...
  local what=$1 pick=$2 id=""
  shift 2
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible "$@" 2>/dev/null | "$pick" -n 1) && [[ -n "$id" ]] && break
    sleep 0.1
  done
  [[ -n "$id" ]] || { echo "no $what" >&2; cat "$work"/program*.log >&2; exit 1; }
  echo "$id"
}
window_named() { wait_for_window "window named $1" tail --name "^$1"; }  # its last
copies() { find "$1" -maxdepth 1 -name '*.small.jpg' | wc -l; }

window_of_pid() { wait_for_window "window of process $1" head --pid "$1"; }  # its first

# Starts the window on folder $1 with scale 0.5, confirms the run (saving the box as $2 when
# given) and leaves the window's id in $run_window. The focus starts in the extension field;
# one Tab reaches the scale, five more Start.
start_run() {
  local folder=$1 box=${2:-} confirm
  "$program" "$folder" >"$work/program${#pids[@]}.log" 2>&1 &
  pids+=($!)
  run_window=$(window_of_pid "$!")
  xdotool windowfocus --sync "$run_window"
  sleep 0.5
  xdotool key --delay 120 Tab ctrl+a
  xdotool type --delay 60 "0.5"
  xdotool key --delay 120 Tab Tab Tab Tab Tab space
  confirm=$(window_named "提示")
  sleep 0.3
  if [[ -n "$box" ]]; then import -window "$confirm" "$box"; fi
  xdotool windowfocus --sync "$confirm"
  xdotool key Return
}

start_run "$desktop" "$out/confirm.png"
main=$run_window
# The window is captured while the run log fills, once a few copies have been written.
for _ in $(seq 300); do (( $(copies "$desktop") >= 3 )) && break; sleep 0.05; done
import -window "$main" "$out/window.png"
# Nineteen photos reach the threshold of 2000 pixels; the run is over when their copies exist.
for _ in $(seq 600); do (( $(copies "$desktop") >= 19 )) && break; sleep 0.1; done
# The run has ended when the title no longer starts with its share.
for _ in $(seq 300); do [[ $(xdotool getwindowname "$main") == 瘦影工坊* ]] && break; sleep 0.1; done
sleep 1
import -window "$main" "$out/after-run.png"
xdotool windowfocus --sync "$main"
xdotool key alt+l  # 查看日志
sleep 0.5
import -window "$main" "$out/after-run-log.png"
xdotool key alt+l  # the file list again

xdotool windowfocus --sync "$main"
xdotool key alt+o
options=$(window_named "选项")
sleep 0.5
import -window "$options" "$out/options.png"
xdotool windowfocus --sync "$options"; xdotool key Escape

xdotool windowfocus --sync "$main"
xdotool key alt+a
about=$(window_named "关于 瘦影工坊")
sleep 0.5
import -window "$about" "$out/about.png"
xdotool windowfocus --sync "$about"; xdotool key Escape

# The confirmation of three runs over $desktop, each answered No: beside the photos, over
# them with the Trash, over them for good. From the scale, seven Tabs reach 覆盖; in the options
# dialog with it ticked, two Tabs from the quality reach the Trash box.
confirm_only() {  # BOX OVERWRITE TRASH
  local box=$1 overwrite=$2 trash=$3 window confirm options
  "$program" "$desktop" >"$work/program${#pids[@]}.log" 2>&1 &
  pids+=($!)
  window=$(window_of_pid "$!")
  xdotool windowfocus --sync "$window"
  sleep 0.5
  xdotool key --delay 120 Tab ctrl+a
  xdotool type --delay 60 "0.5"
  if [[ $overwrite == 1 ]]; then
    xdotool key --delay 120 Tab Tab Tab Tab Tab Tab Tab space
  fi
  if [[ $trash == 1 ]]; then
    xdotool key alt+o
    options=$(window_named "选项")
    sleep 0.5
    xdotool windowfocus --sync "$options"
    xdotool key --delay 120 Tab Tab space Return
    sleep 0.3
  fi
  xdotool windowfocus --sync "$window"
  xdotool key alt+s  # 开始
  confirm=$(window_named "提示")
  sleep 0.3
  import -window "$confirm" "$box"
  xdotool windowfocus --sync "$confirm"
  xdotool key Escape
  sleep 0.3
  xdotool windowfocus --sync "$window"
  xdotool key alt+F4 2>/dev/null || true
}
confirm_only "$out/confirm-beside.png" 0 0
confirm_only "$out/confirm-trash.png" 1 1
confirm_only "$out/confirm-replace.png" 1 0

# The window at 1280 x 800 and at 1920 x 1080: after a run that met a file that is no
# photo, its log brought back with the failure chosen and its reason under the log
# (window-failure-W.png); the options over it (window-options-W.png); the preview of a
# photo chosen in the file list (window-preview-W.png).
at_size() {  # WIDTH HEIGHT
  local width=$1 height=$2 window options preview
  rm -f "$desktop"/*.small.jpg
  "$program" "$desktop" >"$work/program${#pids[@]}.log" 2>&1 &
  pids+=($!)
  window=$(window_of_pid "$!")
  xdotool windowsize --sync "$window" "$width" "$height"
  xdotool windowmove --sync "$window" 0 0
  xdotool windowfocus --sync "$window"
  sleep 0.5
  xdotool key --delay 120 Tab ctrl+a
  xdotool type --delay 60 "0.5"
  xdotool key alt+s
  xdotool windowfocus --sync "$(window_named "提示")"
  xdotool key Return
  for _ in $(seq 600); do (( $(copies "$desktop") >= 19 )) && break; sleep 0.1; done
  for _ in $(seq 300); do [[ $(xdotool getwindowname "$window") == 瘦影工坊* ]] && break; sleep 0.1; done
  sleep 1
  xdotool windowfocus --sync "$window"
  xdotool key alt+l  # 查看日志: the first failure chosen, its reason under the log
  sleep 0.5
  import -window "$window" "$out/window-failure-$width.png"
  xdotool key alt+l
  xdotool key alt+o
  options=$(window_named "选项")
  sleep 0.5
  import -window root -crop "${width}x${height}+0+0" "$out/window-options-$width.png"
  xdotool windowfocus --sync "$options"; xdotool key Escape
  # The file list's second row, the first photo (after the folder 旅行), without its copy: a
  # photo whose copy is up to date is one a run passes by.
  rm -f "$desktop"/*.small.jpg
  xdotool windowfocus --sync "$window"
  xdotool mousemove --window "$window" 400 96 click 1
  sleep 0.3
  xdotool key alt+p
  preview=$(window_named "预览")
  xdotool windowsize --sync "$preview" $((width * 3 / 4)) $((height * 3 / 4))
  sleep 3
  import -window root -crop "${width}x${height}+0+0" "$out/window-preview-$width.png"
  xdotool windowfocus --sync "$preview"; xdotool key Escape
  xdotool windowfocus --sync "$window"; xdotool key alt+x
}
at_size 1280 800
at_size 1920 1080

# Twice the size, on a folder whose path is longer than the folder field.
export QT_SCALE_FACTOR=2
start_run "$long" "$out/confirm-scale2.png"
big=$run_window
for _ in $(seq 300); do (( $(copies "$long") >= 2 )) && break; sleep 0.05; done
import -window "$big" "$out/window-scale2.png"
echo "saved window-failure-*.png, window-options-*.png, window-preview-*.png (1280, 1920), window.png, confirm.png, after-run.png, after-run-log.png, options.png, about.png," \
  "confirm-beside.png, confirm-trash.png, confirm-replace.png, window-scale2.png and" \
  "confirm-scale2.png in $out"
