# Bash completion of quarvel-cli and quarvel-cli-checked: subcommands, the
# options of each and their values by the type the program's own --help
# gives them (so they never go stale): the choices of --format or --clock,
# entry names for SELECTION, --exclude and --baseline, files where a file is
# asked for, and nothing where a number is.
_quarvel_cli_names() {
  "$1" list --format csv 2>/dev/null | tail -n +2 | cut -d, -f2
}

# The type of the value an option takes, as the help of the subcommand
# (words after the option's name: "store rank") shows it after the option's
# name: "SECONDS", "FORMAT:{text,json,csv}"; empty for a flag.
_quarvel_cli_type() {
  local program=$1 option=$2
  shift 2
  "$program" "$@" --help 2>/dev/null | sed -n "s/^ *\(-[A-Za-z],\)\{0,1\}$option\(,--[a-z0-9-]*\)\{0,1\} \([^ =]*\).*/\3/p" |
    head -n 1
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
  # After an option, what its value's type asks for; a number is typed by
  # hand.
  local type
  type=$(_quarvel_cli_type "$program" "$prev" "$sub" $nested)
  case $type in
    *:{*})
      local choices=${type#*:\{}
      choices=${choices%\}}
      mapfile -t COMPREPLY < <(compgen -W "${choices//,/ }" -- "$cur")
      return ;;
    FILE* | LOCATION) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
    GLOB | ENTRY) mapfile -t COMPREPLY < <(compgen -W "$(_quarvel_cli_names "$program")" -- "$cur"); return ;;
    SEED | N | SECONDS | FRACTION | RATIO | SIZE | LABEL | CLASS | ID) return ;;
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
