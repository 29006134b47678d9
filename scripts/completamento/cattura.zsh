# Test support for completamento_test.sh: prints, one a line, every name that
# zsh's completion adds for the command line LINE typed at an interactive
# prompt and completed with a tab, the completion functions coming from the
# folder CARTELLA.
#
#   zsh -f cattura.zsh CARTELLA LINE
zmodload zsh/zpty
zpty z zsh -f -i
zpty -w z "PROMPT=; fpath=(${(q)1} \$fpath)"
# Every compadd that adds names prints them; one that only collects them
# (-O, -A, -D) is left alone. The markers are split in two so that the echo
# of the typed definitions does not contain them.
zpty -w z 'compadd() {
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
  local -a nomi; builtin compadd -A nomi "$@"
  local n; for n in $nomi; do print -r -- "CANDI""DATO:$n"; done
  builtin compadd "$@"
}'
zpty -w z 'autoload -U compinit && compinit -u -D'
zpty -w z 'bindkey "^I" complete-word; fine() { print -r -- "FINE_""COMPLETAMENTO" }; comppostfuncs=(fine)'
zpty -w -n z "$2"$'\t'
local riga
while zpty -r z riga; do
  riga=${${riga//$'\r'}//$'\n'}
  [[ $riga == *FINE_COMPLETAMENTO* ]] && break
  [[ $riga == *CANDIDATO:* ]] && print -r -- "${(Q)${riga##*CANDIDATO:}}"
done
zpty -d z
