#!/usr/bin/env bash
# process_share.sh CLI MAKE_PHOTO cpus|memory: the defaults of --jobs and --memory are what
# the process is given, not the whole machine.
#   cpus:   under taskset -c 0, and -c 0,1 where this process may use two CPUs, --help
#           states 1 (2) and a dry run's report summary says it used that many jobs.
#   memory: in a cgroup of its own under this process's memory cgroup, limited to 256 MiB,
#           --help states 128 MiB and a dry run's summary the same budget. Skipped (77)
#           where no such cgroup can be made (not root, cgroups read-only, v2 without the
#           memory controller for children).
set -u
cli=$1 maker=$2 what=$3
work=$(mktemp -d)
cgroup=""
trap '[ -n "$cgroup" ] && rmdir "$cgroup" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/photos"
"$maker" "$work/photos/a.jpg" 2400 1800
fail=0

# The help with its wrapped lines joined, so that a default reads as one phrase.
help_of() { "$@" "$cli" --help | tr -s ' \n' '  '; }

# check OPTION WANT FIELD HELP COMMAND...: under COMMAND, --help states the default HELP and
# a dry run's report summary FIELD is WANT.
check() {
  local what=$1 want=$2 field=$3 help_want=$4
  shift 4
  if ! help_of "$@" | grep -qF -- "(default: $help_want"; then
    echo "FAIL: under '$*' --help does not state (default: $help_want"
    help_of "$@" | grep -oE -- "--$what [^)]*\)" | head -1
    fail=1
  fi
  local summary
  summary=$("$@" "$cli" -q -n --report - "$work/photos" 2>/dev/null | grep '"type":"summary"')
  grep -qE "\"$field\":${want}[,}]" <<<"$summary" ||
    { echo "FAIL: under '$*' the summary does not say \"$field\":$want: $summary"; fail=1; }
}

# The CPUs this process may run on, one a line.
allowed_cpus() {
  local list part
  list=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
  for part in ${list//,/ }; do
    if [[ $part == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
  done
}

case $what in
  cpus)
    mapfile -t allowed < <(allowed_cpus)
    check jobs 1 jobs "1, the CPUs this process may use" taskset -c "${allowed[0]}"
    if [ "${#allowed[@]}" -ge 2 ]; then
      check jobs 2 jobs "2, the CPUs this process may use" taskset -c "${allowed[0]},${allowed[1]}"
    else
      echo "only one CPU here: two not tried"
    fi
    ;;
  memory)
    [ "$(id -u)" = 0 ] || { echo "skipped: not root"; exit 77; }
    if [ -d /sys/fs/cgroup/memory ]; then
      top=/sys/fs/cgroup/memory limit_file=memory.limit_in_bytes
      path=$(sed -n 's/^[0-9]*:\([^:]*,\)\?memory\(,[^:]*\)\?://p' /proc/self/cgroup)
    else
      top=/sys/fs/cgroup limit_file=memory.max
      path=$(sed -n 's/^0:://p' /proc/self/cgroup)
    fi
    cgroup=$top$path/shrinkwell-test-$$
    if ! mkdir "$cgroup" 2>/dev/null; then
      cgroup=""
      echo "skipped: cannot make a cgroup under $top$path"
      exit 77
    fi
    if ! echo $((256 << 20)) >"$cgroup/$limit_file" 2>/dev/null; then
      echo "skipped: cannot limit the memory of $cgroup"
      exit 77
    fi
    # The child joins the cgroup, then becomes the command.
    # shellcheck disable=SC2016 # expanded by the child shell
    check memory 128 memory_mib "128 MiB, half of the physical memory or of the cgroup's" \
      sh -c 'echo $$ >"$1/cgroup.procs" && shift && exec "$@"' sh "$cgroup"
    ;;
  *) echo "process_share: unknown check $what" >&2; exit 2 ;;
esac
[ $fail -eq 0 ] && echo "the defaults follow what the process is given ($what)"
exit $fail
