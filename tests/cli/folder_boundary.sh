#!/usr/bin/env bash
# A folder that a second user can write into (a synced phone's, a share), attacked as that
# user would: links to the victim's photos, folders and Trash, a FIFO and a device named like
# photos, planted before a run and while a watch runs. Whatever the mode, nothing of the
# victim's outside the folder is read into it or changed, and each link is named on stderr.
# Needs root, to be both users.
#
#   folder_boundary.sh CLI MAKE_PHOTO
set -u
cli=$1 maker=$2
if [ "$(id -u)" != 0 ]; then echo "skipped: needs root to act as a second user"; exit 77; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
attacker() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }

victim=$work/victim shared=$work/shared
trash=$victim/.local/share/Trash
mkdir -p "$victim/Pictures/album" "$trash/files" "$trash/info" "$shared"
chmod 1777 "$shared"
"$maker" "$victim/Pictures/a.jpg" 2400 1800
"$maker" "$victim/Pictures/album/b.jpg" 2400 1800
"$maker" "$trash/files/t.jpg" 2400 1800
attacker ln -s "$victim/Pictures" "$shared/Pics"
attacker ln -s "$victim/Pictures/a.jpg" "$shared/one.jpg"
attacker ln -s "$trash/files" "$shared/restore-me"
attacker ln -s /dev/zero "$shared/z.jpg"
attacker mkfifo "$shared/fifo.jpg"
snapshot() { (cd "$victim" && find . -path ./.local/share/Trash -prune -o -type f -print0 |
              sort -z | xargs -0 sha256sum; ls "$trash/files") ; }
before=$(snapshot)

fail=0
failed() { echo "$mode: $*"; fail=1; }
check_untouched() {
  [ "$(snapshot)" = "$before" ] || failed "the victim's files changed: $(diff <(echo "$before") <(snapshot))"
}

# Each mode over the shared folder: the FIFO is a photo that cannot be read (exit 1), the
# links are passed over.
while read -r mode args; do
  [ -n "$mode" ] || continue
  rm -f "$shared"/*.small.jpg
  # shellcheck disable=SC2086
  HOME=$victim XDG_DATA_HOME= timeout 60 "$cli" -q -r -s 0.5 $args "$shared" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = 1 ] || failed "exit status $status, not 1 (the FIFO cannot be read)"
  for link in Pics one.jpg restore-me z.jpg; do
    grep -qxF "shrinkwell-cli: $shared/$link: passed over: a symbolic link, not followed (--follow-links follows links)" "$work/err" ||
      failed "$link not named on stderr"
  done
  grep -qxF "shrinkwell-cli: $shared/fifo.jpg: not a regular file" "$work/err" || failed "the FIFO not named"
  if grep -q "Pics/\|one.jpg\|restore-me/" "$work/out"; then failed "a link was handed on: $(cat "$work/out")"; fi
  check_untouched
done <<'EOF'
beside
overwrite  --overwrite
trash      --overwrite --trash
output     -o OUT
EOF
rm -rf "$work/OUT" "$shared/fifo.jpg"

# A watch's first run walks what was planted before it started (every login starts one);
# what is planted while it watches, in the folder and in a folder made meanwhile, is no photo
# that arrived either.
mode=watch
HOME=$victim XDG_DATA_HOME= "$cli" -r -s 0.5 --overwrite --trash --watch --settle 0.2 "$shared" \
  >"$work/out" 2>"$work/err" &
watch=$!
for _ in $(seq 100); do grep -q "watching" "$work/err" && break; sleep 0.1; done
grep -q "watching" "$work/err" || failed "the watch did not start: $(cat "$work/err")"
attacker ln -s "$victim/Pictures/album" "$shared/Album"
attacker ln -s "$victim/Pictures/album/b.jpg" "$shared/two.jpg"
attacker mkdir "$shared/new"
attacker ln -s "$victim/Pictures" "$shared/new/Pics"
attacker ln -s "$victim/Pictures/a.jpg" "$shared/new/three.jpg"
sleep 2
kill -TERM "$watch"
wait "$watch"
status=$?
[ "$status" = 0 ] || failed "exit status $status after SIGTERM"
for link in Pics one.jpg two.jpg new/three.jpg; do
  grep -qF "shrinkwell-cli: $shared/$link: passed over: a symbolic link" "$work/err" ||
    failed "$link not named on stderr"
done
check_untouched
exit $fail
