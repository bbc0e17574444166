#!/usr/bin/env bash
# man_page_test.sh PAGE.1.gz [CLI]: the built manual page renders without a warning from man
# or groff (the check lintian makes), and, given CLI, its OPTIONS section describes every
# option that `CLI --help` lists, and no other.
set -u
page=$1 cli=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
gzip -t "$page" || { echo "FAIL: $page is not gzip data"; exit 1; }
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
  man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "FAIL: $page: $warnings"; exit 1; }
[ -n "$cli" ] || { echo "$page renders without warnings"; exit 0; }

section=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | col -b |
  sed -n '/^OPTIONS$/,/^[A-Z]/p')
fail=0
options=$("$here/help_options.sh" "$cli")
for option in $options; do
  grep -qE -- "(^|[^[:alnum:]-])$option([^[:alnum:]-]|$)" <<<"$section" ||
    { echo "FAIL: $option of --help is not in the OPTIONS of $page"; fail=1; }
done
# The terms of the section (lines that begin with an option) name no option --help lacks.
described=$(grep -E '^ {7}-' <<<"$section" | grep -oE -- '--?[[:alpha:]][[:alnum:]-]*' | sort -u)
unknown=$(comm -13 <(printf '%s\n' "$options") <(printf '%s\n' "$described"))
[ -z "$unknown" ] || { echo "FAIL: $page describes options --help lacks:" $unknown; fail=1; }
[ $fail -eq 0 ] && echo "$page renders without warnings and describes every option of --help"
exit $fail
