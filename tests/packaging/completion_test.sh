#!/usr/bin/env bash
# completion_test.sh SHELL COMPLETION CLI: the completion of shrinkwell-cli for SHELL (bash,
# zsh or fish) parses, offers every option that `CLI --help` lists and no other, the fixed
# values of --format and --effort, folders but not files for FOLDER and --output, and files
# for --report. Exit status 77 when SHELL is not installed.
set -u
shell=$1
completion=$(realpath "$2") cli=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
command -v "$shell" >/dev/null || { echo "$shell is not installed"; exit 77; }
"$shell" -n "$completion" || { echo "FAIL: $completion does not parse"; exit 1; }

# Candidates for the last word after the others, one a line, sorted, folders without "/".
candidates() {
  case $shell in
    bash) "$here/bash_complete.sh" "$completion" shrinkwell-cli "$@" ;;
    zsh) timeout 30 zsh -f "$here/zsh_complete.zsh" "$(dirname "$completion")" shrinkwell-cli "$@" ;;
    fish) fish --no-config -c 'source $argv[1]; complete -C $argv[2]' "$completion" \
            "shrinkwell-cli $*" | cut -f1 ;;
  esac | sed 's:/$::' | sort -u
}

fail=0
expect_exactly() {  # WANT WORD...: the candidates are exactly the words of WANT
  local want=$1 got
  shift
  got=$(candidates "$@" | tr '\n' ' ')
  want=$(printf '%s\n' $want | sort -u | tr '\n' ' ')
  [ "$got" = "$want" ] || { echo "FAIL: after '$*': offered '$got', wanted '$want'"; fail=1; }
}
offers() {  # YES|NO NAME CANDIDATES WORDS: NAME is (not) among CANDIDATES offered after WORDS
  if grep -qxF -- "$2" <<<"$3"; then
    [ "$1" = YES ] || { echo "FAIL: after '$4': '$2' offered"; fail=1; }
  else
    [ "$1" = NO ] || { echo "FAIL: after '$4': '$2' not offered"; fail=1; }
  fi
}

options=$("$here/help_options.sh" "$cli") || { echo "FAIL: $cli --help"; exit 1; }
offered=$(candidates -)
missing=$(comm -23 <(printf '%s\n' "$options") <(printf '%s\n' "$offered"))
[ -z "$missing" ] || { echo "FAIL: options of --help not completed:" $missing; fail=1; }
unknown=$(comm -13 <(printf '%s\n' "$options") <(printf '%s\n' "$offered") | grep -vx -- '--')
[ -z "$unknown" ] || { echo "FAIL: options completed that --help does not know:" $unknown; fail=1; }

expect_exactly "jpeg webp avif jxl" --format ""
expect_exactly "default max" --effort ""

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/album"
: >"$work/notes.txt"
cd "$work"
# Folders, not files, for FOLDER (also after another option and after "--") and --output.
for words in "" "-r|" "--output|" "-o|" "--|"; do
  IFS='|' read -ra before <<<"$words"
  got=$(candidates "${before[@]}" "")
  offers YES album "$got" "${before[*]}"
  offers NO notes.txt "$got" "${before[*]}"
done
offers YES notes.txt "$(candidates --report "")" --report
[ $fail -eq 0 ] && echo "$shell completion: every option of --help, values, folders and files"
exit $fail
