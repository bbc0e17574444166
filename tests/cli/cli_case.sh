#!/usr/bin/env bash
# One row of the command-line table: makes a fixture folder, runs shrinkwell-cli on it and
# checks the exit status and the lines on standard output.
#
#   cli_case.sh CLI MAKE_PHOTO FIXTURE STATUS [--expect RE]... [--absent RE]... [--ordered]
#               [--error RE] -- ARGS...
#
# In ARGS, @DIR@ stands for the fixture folder, @REL@ for its name relative to the
# working directory (its parent), @WORK@ for that working directory and @EMPTY@ for an
# empty argument. REs are extended regular expressions matched against whole lines, after
# @DIR@ and @WORK@ in them are replaced. With --ordered the --expect lines must appear in the
# order given. With --error, standard error must be exactly one line, matching RE.
#
# Fixtures: none (an empty folder), photos (a.jpg 2400x1800, b.png 1200x900, x.jpg that is
# no photo, sub/c.jpg 2400x1800), dash (the folder is @WORK@/-h, holding a.jpg 2400x1800).
set -u
cli=$1 maker=$2 fixture=$3 want_status=$4
shift 4
expects=() absents=() ordered=0 error_re=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  case $1 in
    --expect) expects+=("$2"); shift 2 ;;
    --absent) absents+=("$2"); shift 2 ;;
    --ordered) ordered=1; shift ;;
    --error) error_re=$2; shift 2 ;;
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
  *) echo "cli_case: unknown fixture $fixture" >&2; exit 2 ;;
esac

args=()
for a in "$@"; do
  a=${a//@DIR@/$dir}
  a=${a//@EMPTY@/}
  a=${a//@WORK@/$work}
  args+=("${a//@REL@/photos}")
done
out=$work/stdout
(cd "$work" && "$cli" "${args[@]}" >"$out" 2>"$work/stderr" </dev/null)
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
if [ -n "$error_re" ]; then
  error_re=$(replace "$error_re")
  lines=$(wc -l <"$work/stderr")
  if [ "$lines" != 1 ] || ! grep -q -x -E -- "$error_re" "$work/stderr"; then
    echo "standard error is not the one line: $error_re"; fail=1
  fi
fi
if [ "$fail" != 0 ]; then
  echo "--- stdout"; cat "$out"; echo "--- stderr"; cat "$work/stderr"
  exit 1
fi
echo "ok"
