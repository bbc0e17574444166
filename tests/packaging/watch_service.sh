#!/usr/bin/env bash
# watch_service.sh UNIT MAKE_PHOTO: the installed user service, run as the user manager runs
# it. The unit passes systemd's own check; its ExecStart, expanded as systemd expands it (%I
# the instance unescaped, %E the user's configuration folder, SHRINKWELL_OPTIONS from the
# unit, then from watch.env, then from watch@INSTANCE.env, split at blanks), keeps a folder
# small with the README's phone recipe (originals to the Trash), and a stop as systemd stops
# a service (SIGTERM) ends it with status 0, so that Restart=on-failure leaves it stopped.
set -euo pipefail
unit=$1 maker=$2
fail() { echo "watch_service.sh: $*" >&2; exit 1; }

systemd-analyze verify --man=no "$unit" || fail "systemd-analyze verify refuses $unit"

home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
pid=
folder=$home/Pictures/Phone
mkdir -p "$folder" "$home/.config/shrinkwell" "$home/staging"
instance=$(systemd-escape --path "$folder")
# The README's recipe: every watched folder walked whole, this one's originals to the Trash.
echo 'SHRINKWELL_OPTIONS=-r --threshold 1000' >"$home/.config/shrinkwell/watch.env"
echo 'SHRINKWELL_OPTIONS=-r --overwrite --trash --keep-metadata -s 0.5' \
  >"$home/.config/shrinkwell/watch@$instance.env"

# The unit's lines, expanded as systemd does.
value() { sed -n "s/^$1=//p" "$unit"; }
expand() {
  local text=$1
  text=${text//%I/$(systemd-escape --unescape "$instance")}
  text=${text//%i/$instance}
  text=${text//%E/$home/.config}
  printf '%s' "$text"
}
options=
while IFS= read -r assignment; do
  [ "${assignment%%=*}" = SHRINKWELL_OPTIONS ] && options=${assignment#*=}
done < <(value Environment)
while IFS= read -r file; do
  file=$(expand "${file#-}")
  [ -f "$file" ] || continue
  while IFS= read -r line; do
    case $line in SHRINKWELL_OPTIONS=*) options=${line#*=} ;; esac
  done <"$file"
done < <(value EnvironmentFile)
exec_start=$(expand "$(value ExecStart)")
exec_start=${exec_start//\$SHRINKWELL_OPTIONS/$options}
echo "ExecStart: $exec_start"
[[ $exec_start == "/usr/bin/shrinkwell-cli --watch -r --overwrite --trash --keep-metadata -s 0.5 $folder" ]] ||
  fail "ExecStart expands to: $exec_start"

set -f
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
  $exec_start >"$home/log" 2>"$home/err" &
pid=$!
set +f
for _ in $(seq 100); do grep -q "watching" "$home/err" && break; sleep 0.1; done
grep -q "watching 1 folder of $folder" "$home/err" || fail "no watch: $(cat "$home/err")"
"$maker" "$home/staging/IMG_0001.jpg" 2400 1800
mv "$home/staging/IMG_0001.jpg" "$folder/"  # renamed into place, as a sync client does
for _ in $(seq 100); do grep -q "^\[DONE\]" "$home/log" && break; sleep 0.1; done
grep -qF "[DONE] $folder/IMG_0001.jpg, 2400, 1800 => 1200, 900, " "$home/log" ||
  fail "the photo was not shrunk: $(cat "$home/log" "$home/err")"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ $status -eq 0 ] || fail "the service's stop gave status $status: $(cat "$home/err")"
[ -f "$home/.local/share/Trash/files/IMG_0001.jpg" ] || fail "the original is not in the Trash"
file "$folder/IMG_0001.jpg" | grep -q "JPEG image data.*1200x900" || fail "not 1200x900"
echo "the user service keeps $folder small"
