# Bash completion of quarvel-cli and quarvel-cli-checked: subcommands, the
# options of each and the values of --format and --clock (read from the
# program's own --help, so they never go stale), entry names for SELECTION and
# files where a file is asked for.
_quarvel_cli_names() {
  "$1" list --format csv 2>/dev/null | tail -n +2 | cut -d, -f2
}

# The values an option takes, from the "--option NAME:{a,b,c}" of the help
# of the subcommand (words after the option's name: "store rank").
_quarvel_cli_values() {
  local program=$1 option=$2
  shift 2
  "$program" "$@" --help 2>/dev/null | sed -n "s/.*$option [A-Z]*:{\([^}]*\)}.*/\1/p" | head -n 1 | tr , ' '
}

_quarvel_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local program=${COMP_WORDS[0]} sub="" i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      -*) ;;
      *) sub=${COMP_WORDS[i]}; break ;;
    esac
  done
  # A subcommand of the subcommand (store rank), named in its help.
  local nested=""
  if [[ -n $sub ]] && ((i + 1 < COMP_CWORD)) && [[ ${COMP_WORDS[i+1]} != -* ]] &&
    "$program" "$sub" --help 2>/dev/null | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 { print $1 }' |
    grep -qx -- "${COMP_WORDS[i+1]}"; then
    nested=${COMP_WORDS[i+1]}
  fi
  COMPREPLY=()
  if [[ -z $sub ]]; then
    local subcommands
    subcommands=$("$program" --help 2>/dev/null | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }')
    mapfile -t COMPREPLY < <(compgen -W "$subcommands --help --version" -- "$cur")
    return
  fi
  case $prev in
    --output) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
    --candidate) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
    --format | --clock)
      mapfile -t COMPREPLY < <(compgen -W "$(_quarvel_cli_values "$program" "$prev" "$sub" $nested)" -- "$cur")
      return ;;
    --exclude) mapfile -t COMPREPLY < <(compgen -W "$(_quarvel_cli_names "$program")" -- "$cur"); return ;;
    --timeout | --repetitions | --seed | --jobs | -j) return ;;
  esac
  if [[ $cur == -* ]]; then
    local options
    options=$("$program" "$sub" --help 2>/dev/null | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u)
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    return
  fi
  case $sub in
    compare) mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
    list | validate | bench) mapfile -t COMPREPLY < <(compgen -W "$(_quarvel_cli_names "$program")" -- "$cur") ;;
  esac
}
complete -o filenames -F _quarvel_cli quarvel-cli quarvel-cli-checked
