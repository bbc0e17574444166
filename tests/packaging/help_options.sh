#!/usr/bin/env bash
# help_options.sh CLI: prints, one a line and sorted, every option ("-s", "--scale") that
# `CLI --help` names, so that the completions and the manual page are checked against the
# program itself and cannot drift from it.
set -euo pipefail
"$1" --help | grep -oE -- '(^|[^[:alnum:]-])--?[[:alpha:]][[:alnum:]-]*' | sed 's/^[^-]*//' |
  sort -u
