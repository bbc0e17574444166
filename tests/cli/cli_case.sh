#!/usr/bin/env bash
# One row of the command-line table: makes a fixture folder, runs shrinkwell-cli on it and
# checks the exit status and the lines on standard output.
#
#   cli_case.sh CLI MAKE_PHOTO FIXTURE STATUS [--expect RE]... [--absent RE]... [--ordered]
#               [--error RE] [--note RE]... [--no-note RE]... [--as-nobody] [--vmem KB]
#               -- ARGS...
#
# In ARGS, @DIR@ stands for the fixture folder, @REL@ for its name relative to the
# working directory (its parent), @WORK@ for that working directory and @EMPTY@ for an
# empty argument. REs are extended regular expressions matched against whole lines, after
# @DIR@ and @WORK@ in them are replaced. With --ordered the --expect lines must appear in the
# order given. With --error, standard error must be exactly one line, matching RE; --note
# and --no-note say that some line of standard error matches RE, or that none does.
#
# --as-nobody runs the tool as the user nobody when the test runs as root (whom folder
# permissions do not stop); --vmem limits its address space (ulimit -v) and is skipped
# (status 77) under AddressSanitizer, which reserves far more than any such limit.
#
# Fixtures: none (an empty folder), photos (a.jpg 2400x1800, b.png 1200x900, x.jpg that is
# no photo, sub/c.jpg 2400x1800), dash (the folder is @WORK@/-h, holding a.jpg 2400x1800),
# locked (a.jpg 2400x1800 and locked/c.jpg 2400x1800 in a folder of mode 000), lockedtop
# (a.jpg 2400x1800 in a folder of mode 000 itself), huge (a.jpg 2400x1800 and big.jpg
# 12000x9000, which cannot be decoded in 150 MB).
set -u
cli=$1 maker=$2 fixture=$3 want_status=$4
shift 4
expects=() absents=() notes=() no_notes=() ordered=0 error_re="" as_nobody=0 vmem=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  case $1 in
    --expect) expects+=("$2"); shift 2 ;;
    --absent) absents+=("$2"); shift 2 ;;
    --ordered) ordered=1; shift ;;
    --error) error_re=$2; shift 2 ;;
    --note) notes+=("$2"); shift 2 ;;
    --no-note) no_notes+=("$2"); shift 2 ;;
    --as-nobody) as_nobody=1; shift ;;
    --vmem) vmem=$2; shift 2 ;;
    *) echo "cli_case: bad option $1" >&2; exit 2 ;;
  esac
done
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dir=$work/photos
mkdir -p "$dir"
case $fixture in
  none) ;;
  photos)
    "$maker" "$dir/a.jpg" 2400 1800
    "$maker" "$dir/b.png" 1200 900 png
    "$maker" "$dir/x.jpg" 1 1 text
    mkdir -p "$dir/sub"
    "$maker" "$dir/sub/c.jpg" 2400 1800
    ;;
  dash)
    dir=$work/-h
    mkdir -p "$dir"
    "$maker" "$dir/a.jpg" 2400 1800
    ;;
  locked | lockedtop)
    "$maker" "$dir/a.jpg" 2400 1800
    mkdir -p "$dir/locked"
    "$maker" "$dir/locked/c.jpg" 2400 1800
    chmod -R a+rwX "$work"
    if [ "$fixture" = locked ]; then chmod 000 "$dir/locked"; else chmod 000 "$dir"; fi
    trap 'chmod -R u+rwX "$work"; rm -rf "$work"' EXIT
    ;;
  huge)
    "$maker" "$dir/a.jpg" 2400 1800
    "$maker" "$dir/big.jpg" 12000 9000
    ;;
  *) echo "cli_case: unknown fixture $fixture" >&2; exit 2 ;;
esac
run_as=()
if [ "$as_nobody" = 1 ] && [ "$(id -u)" = 0 ]; then
  run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
if [ -n "$vmem" ]; then
  if [ -n "${ASAN_OPTIONS:-}" ]; then echo "skipped: an address-space limit under AddressSanitizer"; exit 77; fi
  ulimit -v "$vmem"
fi

args=()
for a in "$@"; do
  a=${a//@DIR@/$dir}
  a=${a//@EMPTY@/}
  a=${a//@WORK@/$work}
  args+=("${a//@REL@/photos}")
done
out=$(mktemp -d)/stdout
trap 'chmod -R u+rwX "$work"; rm -rf "$work" "${out%/stdout}"' EXIT
(cd "$work" && "${run_as[@]}" "$cli" "${args[@]}" >"$out" 2>"${out%/stdout}/stderr" </dev/null)
status=$?

fail=0
if [ "$status" != "$want_status" ]; then
  echo "exit status $status, wanted $want_status"; fail=1
fi
escape() { printf '%s' "$1" | sed 's/[][\.*^$+?(){}|/]/\\&/g'; }
dir_re=$(escape "$dir")
work_re=$(escape "$work")
replace() { local re=${1//@DIR@/$dir_re}; printf '%s' "${re//@WORK@/$work_re}"; }
last=0
for re in "${expects[@]}"; do
  re=$(replace "$re")
  after=0
  [ "$ordered" = 1 ] && after=$last
  line=$(grep -n -x -E -- "$re" "$out" | cut -d: -f1 | awk -v after="$after" '$1 > after { print; exit }')
  if [ -z "$line" ]; then
    echo "no line matches (in order: $ordered): $re"; fail=1
  else
    last=$line
  fi
done
for re in "${absents[@]}"; do
  re=$(replace "$re")
  if grep -q -x -E -- "$re" "$out"; then echo "unexpected line: $re"; fail=1; fi
done
err=${out%/stdout}/stderr
for re in "${notes[@]}"; do
  re=$(replace "$re")
  grep -q -x -E -- "$re" "$err" || { echo "no line of standard error matches: $re"; fail=1; }
done
for re in "${no_notes[@]}"; do
  re=$(replace "$re")
  if grep -q -x -E -- "$re" "$err"; then echo "unexpected line on standard error: $re"; fail=1; fi
done
if [ -n "$error_re" ]; then
  error_re=$(replace "$error_re")
  lines=$(wc -l <"${out%/stdout}/stderr")
  if [ "$lines" != 1 ] || ! grep -q -x -E -- "$error_re" "${out%/stdout}/stderr"; then
    echo "standard error is not the one line: $error_re"; fail=1
  fi
fi
if [ "$fail" != 0 ]; then
  echo "--- stdout"; cat "$out"; echo "--- stderr"; cat "${out%/stdout}/stderr"
  exit 1
fi
echo "ok"
