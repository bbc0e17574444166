#!/usr/bin/env bash
# bash_complete.sh COMPLETION_FILE WORD...: prints, one a line, the candidates the bash
# completion in COMPLETION_FILE offers for the last WORD (empty for a new word) after the
# others, as bash-completion would on Tab.
set -u
source /usr/share/bash-completion/bash_completion || exit 2
source "$1" || exit 2
shift
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
func=$(complete -p "$1" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
[ -n "$func" ] || exit 2
"$func" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
[ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}"
