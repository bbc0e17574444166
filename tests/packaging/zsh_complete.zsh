# zsh -f zsh_complete.zsh COMPLETION_DIR WORD...: prints, one a line, the candidates zsh's
# completion system offers for the last WORD (empty for a new word) after the others.
# zsh completes only in its line editor, so this drives an interactive zsh in a
# pseudo-terminal, presses Tab, and has compadd print what it is given.
zmodload zsh/zpty || exit 2
setup=$(mktemp) || exit 2
trap 'rm -f $setup' EXIT
cat > $setup <<SETUP
PROMPT=''
fpath=($1 \$fpath)
autoload -Uz compinit && compinit -u -D
bindkey '^I' complete-word
unsetopt auto_list list_beep
zstyle ':completion:*' insert-tab false
comppostfuncs=(exit)
compadd() {
  # Calls that only query (-O, -A, -D) are passed on untouched.
  if [[ \${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "\$@"; return; fi
  local -a hits
  builtin compadd -A hits "\$@"
  (( \$#hits )) && print -rl -- "@@C@@"\${^hits}
  builtin compadd "\$@"
}
print -r -- '@@READY@@'
SETUP
zpty z zsh -f -i || exit 2
zpty -w z "source $setup"
ready=0
repeat 50; do
  zpty -r -t z line && [[ $line == @@READY@@* ]] && { ready=1; break }
  sleep 0.1
done
(( ready )) || { print -u2 "zsh did not start"; exit 2 }
shift
# The words as typed, each quoted; an empty last word is the space after the others.
typed="${(j: :)${(q)@[1,-2]}} ${(q)@[-1]}"
[[ -z $@[-1] ]] && typed="${(j: :)${(q)@[1,-2]}} "
zpty -w -n z "$typed"$'\t'
while zpty -r z line; do
  [[ $line == *@@C@@* ]] || continue
  line=${line#*@@C@@}
  print -r -- "${line//[$'\r\n']/}"
done
