#!/usr/bin/env bash
# watch_sandbox.sh UNIT MAKE_PHOTO: the installed user service under a real systemd user
# manager, its sandbox in force. As root: the manager (systemd --user) runs for a user id of
# no account, in a private mount namespace where /run/systemd/system says that systemd runs,
# in cgroups handed to that user, as logind would hand them; the unit is found where the
# package put it, as a user's manager finds it. It shows that:
#   - the README's recipe keeps a folder small: a photo renamed into place is shrunk, its
#     original goes to the Trash, a --report in ~/.local/state/shrinkwell is written;
#   - the sandbox is applied, not silently ignored as a user manager does without
#     PrivateUsers=: the watch runs in a user namespace and a network namespace of its own,
#     with no new privileges and a seccomp filter;
#   - a report elsewhere in the home cannot be written (read-only: the service fails with
#     the tool's usage error and is not restarted) until a drop-in with ReadWritePaths=
#     gives its folder, as the README says;
#   - a stop ends the watch with status 0, and the service is left inactive, not failed.
# Skipped (77) when not root or where no user manager can be started.
set -euo pipefail
unit=$1 maker=$2
fail() {
  echo "watch_sandbox.sh: $*" >&2
  [ -f "${home:-}/err" ] && sed 's/^/  stderr: /' "$home/err" >&2
  [ -n "${service:-}" ] && ctl status --no-pager -l "$service" 2>&1 | sed 's/^/  status: /' >&2
  [ -f "${home:-}/manager.log" ] && tail -20 "$home/manager.log" | sed 's/^/  manager: /' >&2
  exit 1
}
[ "$(id -u)" = 0 ] || { echo "skipped: a user manager of its own needs root"; exit 77; }
name=$(basename "$unit")

uid=4242
while getent passwd "$uid" >/dev/null || pgrep -u "$uid" >/dev/null; do uid=$((uid + 1)); done
# Under /home, where ProtectHome= applies, and not under /tmp, which PrivateTmp= replaces.
# No '-' in the name: under systemd 252 an instance escaped with \x2d did not get its
# watch@INSTANCE.env read in this check, a matter of the instance files, not of the sandbox.
home=$(mktemp -d /home/shrinkwellsandbox.XXXXXX)
chmod 755 "$home"
rt=$home/runtime
folder=$home/Pictures/Phone
mkdir -p "$rt" "$folder" "$home/staging" "$home/reports" "$home/.config/shrinkwell" \
  "$home/.config/systemd/user/${name%.service}.service.d"
chmod 700 "$rt"

# The cgroups the manager is moved into: one in each hierarchy that tracks processes (v2,
# and v1's name=systemd on a hybrid system), owned by the user.
cgroups=()
while read -r _ _ _ _ point _ rest; do
  case " ${rest#*- } " in
    " cgroup2 "* | *name=systemd*) cgroups+=("$point/shrinkwell-sandbox-$$") ;;
  esac
done </proc/self/mountinfo
manager=
cleanup() {
  if [ -n "$manager" ]; then kill "$manager" 2>/dev/null; wait "$manager" 2>/dev/null || true; fi
  local group
  for group in "${cgroups[@]}"; do
    [ -d "$group" ] && find "$group" -depth -type d -exec rmdir {} + 2>/dev/null
  done
  rm -rf "$home"
}
trap cleanup EXIT
for group in "${cgroups[@]}"; do mkdir "$group" || { echo "skipped: no cgroup at $group"; exit 77; }; done
chown -R "$uid:$uid" "$home" "${cgroups[@]}"

as_user=(setpriv --reuid="$uid" --regid="$uid" --clear-groups env -i HOME="$home" USER=sandbox
  LOGNAME=sandbox XDG_RUNTIME_DIR="$rt" PATH=/usr/bin:/bin)
mkdir -p /run/systemd
# shellcheck disable=SC2016 # expanded by the shell in the namespace
unshare --mount --propagation private sh -c '
  mount -t tmpfs tmpfs /run/systemd && mkdir /run/systemd/system || exit 1
  for group in $1; do echo $$ >"$group/cgroup.procs" || exit 1; done
  shift; exec "$@"' sh "${cgroups[*]}" "${as_user[@]}" /usr/lib/systemd/systemd --user \
  >"$home/manager.log" 2>&1 &
manager=$!
for _ in $(seq 100); do [ -S "$rt/systemd/private" ] && break; sleep 0.1; done
[ -S "$rt/systemd/private" ] || { echo "skipped: no user manager: $(cat "$home/manager.log")"; exit 77; }
ctl() { nsenter -t "$manager" -m "${as_user[@]}" systemctl --user "$@"; }

instance=$(systemd-escape --path "$folder")
service=${name%@.service}@$instance.service
# The journal is not there: the lines go to files, the unit's sandbox untouched.
printf '[Service]\nStandardOutput=append:%s\nStandardError=append:%s\n' "$home/log" "$home/err" \
  >"$home/.config/systemd/user/${name%.service}.service.d/output.conf"
echo 'SHRINKWELL_OPTIONS=-r --overwrite --trash --keep-metadata -s 0.5' \
  >"$home/.config/shrinkwell/watch.env"
: >"$home/log"
: >"$home/err"
chown -R "$uid:$uid" "$home"
ctl daemon-reload
[ "$(ctl show -p FragmentPath --value "$service")" = "$unit" ] || fail "the manager does not use $unit"

# wait_for FILE RE: up to 10 s for a line of FILE to match RE.
wait_for() {
  for _ in $(seq 100); do grep -qE -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
# run_with OPTIONS: the service started with OPTIONS for this folder alone.
run_with() {
  echo "SHRINKWELL_OPTIONS=$1" >"$home/.config/shrinkwell/watch@$instance.env"
  chown "$uid:$uid" "$home/.config/shrinkwell/watch@$instance.env"
  : >"$home/err"
  ctl reset-failed "$service" 2>/dev/null || true
  ctl start "$service" || fail "$service did not start"
}

echo "== the README's recipe, a report in ~/.local/state/shrinkwell"
report=$home/.local/state/shrinkwell/phone.jsonl
run_with "-r --overwrite --trash --keep-metadata -s 0.5 --report $report"
wait_for "$home/err" "watching 1 folder of $folder" || fail "no watch"
pid=$(ctl show -p MainPID --value "$service")
grep -qE '^NoNewPrivs:\s+1$' "/proc/$pid/status" || fail "the watch may gain privileges"
grep -qE '^Seccomp:\s+2$' "/proc/$pid/status" || fail "no system call filter"
[ "$(readlink "/proc/$pid/ns/user")" != "$(readlink /proc/self/ns/user)" ] ||
  fail "no user namespace: the file system settings are ignored"
[ "$(readlink "/proc/$pid/ns/net")" != "$(readlink /proc/self/ns/net)" ] || fail "the network is shared"
"$maker" "$home/staging/IMG_0001.jpg" 2400 1800
chown "$uid:$uid" "$home/staging/IMG_0001.jpg"
mv "$home/staging/IMG_0001.jpg" "$folder/"
wait_for "$home/log" '^\[DONE\]' || fail "the photo was not shrunk: $(cat "$home/log")"
grep -qF "[DONE] $folder/IMG_0001.jpg, 2400, 1800 => 1200, 900, " "$home/log" || fail "not halved"
[ -f "$home/.local/share/Trash/files/IMG_0001.jpg" ] || fail "the original is not in the Trash"
file "$folder/IMG_0001.jpg" | grep -q "JPEG image data.*1200x900" || fail "not 1200x900"
grep -q '"outcome":"DONE"' "$report" || fail "the report has no line of the photo"
ctl stop "$service"
[ "$(ctl show -p ActiveState --value "$service")" = inactive ] ||
  fail "the stop left the service $(ctl show -p ActiveState --value "$service")"
[ "$(ctl show -p ExecMainStatus --value "$service")" = 0 ] || fail "the stop did not end with 0"

echo "== a report elsewhere: refused by the sandbox, then given by a drop-in"
run_with "-r --report $home/reports/phone.jsonl"
for _ in $(seq 100); do [ "$(ctl show -p ActiveState --value "$service")" = failed ] && break; sleep 0.1; done
[ "$(ctl show -p ActiveState --value "$service")" = failed ] || fail "a report outside was written"
[ "$(ctl show -p ExecMainStatus --value "$service")" = 2 ] || fail "not the usage error"
grep -qF "cannot open the report $home/reports/phone.jsonl: Read-only file system" "$home/err" ||
  fail "the refusal does not say why"
mkdir -p "$home/.config/systemd/user/$service.d"
printf '[Service]\nReadWritePaths=%s\n' "$home/reports" \
  >"$home/.config/systemd/user/$service.d/override.conf"
chown -R "$uid:$uid" "$home/.config"
ctl daemon-reload
run_with "-r --report $home/reports/phone.jsonl"
wait_for "$home/err" "watching 1 folder of $folder" || fail "no watch with the drop-in"
ctl stop "$service"
grep -q '"type":"summary"' "$home/reports/phone.jsonl" || fail "no report with the drop-in"
echo "the sandboxed user service keeps $folder small and writes only where it is let"
