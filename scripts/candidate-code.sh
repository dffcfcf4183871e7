#!/usr/bin/env bash
# The machine code of every candidate entry, as one line per entry: its name,
# its size in bytes (the symbol's size) and a SHA-256 of its instruction bytes
# and of its relocations (their offsets in the entry and their types, not the
# addresses they resolve to).
# Addresses, section offsets and the order of the objects do not enter, so a
# pure rewrite of the sources (macros with parameters, shared constants)
# leaves every line as it is; any changed instruction byte changes one.
#
#   scripts/candidate-code.sh list   LIBRARY            print the lines
#   scripts/candidate-code.sh check  LIBRARY REFERENCE  compare with a file
#                                                       (entries it does not
#                                                       hold yet are named)
#   scripts/candidate-code.sh record LIBRARY REFERENCE  rewrite the file
#
# LIBRARY is the plain candidate library (build/src/candidates/
# libquarvel_candidates.a); the reference file belongs to the default build
# (scripts/build.sh: GCC, RelWithDebInfo), as the entries written in C++
# depend on the compiler and its optimisation level.
set -euo pipefail
export LC_ALL=C  # one collation for sort, comm and join

usage() {
  echo "usage: $0 list LIBRARY | check LIBRARY REFERENCE | record LIBRARY REFERENCE" >&2
  exit 2
}

list_entries() {
  local library=$1
  [[ -r "$library" ]] || { echo "$0: cannot read $library" >&2; exit 2; }
  local dir
  dir=$(mktemp -d)
  # Each entry's extent from the symbol table (its .size), so neither the
  # fill after it nor the entry placed next changes its digest.
  nm -S --defined-only "$library" | awk '$3 ~ /^[Tt]$/ && $4 ~ /^PosEx_/ { print $4, $1, $2 }' > "$dir/extents"
  # -w keeps each instruction and its relocation on one line. A symbol line
  # "0000000000000040 <PosEx_Mox_IA32_1_b>:" opens an entry; instruction
  # lines are "  offset:<TAB>bytes<TAB>text[<TAB>offset: TYPE<TAB>target]".
  # Each entry's bytes and relocations go to a file of its name.
  objdump -d -r -w --section=.text "$library" | awk -v dir="$dir" '
    function hex(text,   value, i) {
      value = 0
      for (i = 1; i <= length(text); i++) value = value * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
      return value
    }
    BEGIN {
      while ((getline line < (dir "/extents")) > 0) {
        split(line, fields, " ")
        extent[fields[1]] = hex(fields[3])
      }
    }
    /^[0-9a-f]+ <[^>]+>:$/ {
      symbol = $2; gsub(/[<>:]/, "", symbol)
      name = (symbol in extent) ? symbol : ""
      start = hex($1)
      next
    }
    name == "" { next }
    /^ *[0-9a-f]+:\t/ {
      count = split($0, columns, "\t")
      offset = columns[1]; gsub(/[ :]/, "", offset)
      if (hex(offset) - start >= extent[name]) next   # fill after the entry
      bytes = columns[2]; gsub(/ +$/, "", bytes)
      print bytes > (dir "/" name)
      # A relocation follows its instruction: "offset: TYPE<TAB>target".
      if (count >= 5 && columns[4] ~ /^[0-9a-f]+: R_/) {
        split(columns[4], fields, /: /)
        printf "reloc %x %s\n", hex(fields[1]) - start, fields[2] > (dir "/" name)
      }
      next
    }
  '
  local name address size digest
  while read -r name address size; do
    digest=$(sha256sum < "$dir/$name")
    echo "$name $((16#$size)) ${digest%% *}"
  done < "$dir/extents" | sort
  rm -rf "$dir"
}

[[ $# -ge 2 ]] || usage
mode=$1
library=$2
case "$mode" in
  list)
    list_entries "$library"
    ;;
  record)
    [[ $# -eq 3 ]] || usage
    list_entries "$library" > "$3"
    echo "recorded $(wc -l < "$3") entries in $3"
    ;;
  check)
    [[ $# -eq 3 ]] || usage
    reference=$3
    [[ -r "$reference" ]] || { echo "$0: cannot read $reference" >&2; exit 2; }
    current=$(list_entries "$library")
    # Every recorded entry must be there with the same code; an entry the
    # record does not know yet (a new candidate) is named and passes.
    changed=$(comm -23 <(sort "$reference") <(echo "$current"))
    unrecorded=$(join -v 2 <(sort "$reference") <(echo "$current") | cut -d' ' -f1)
    if [[ -n "$unrecorded" ]]; then
      echo "not recorded yet (new entries):"
      echo "$unrecorded"
    fi
    if [[ -n "$changed" ]]; then
      echo "The machine code of these recorded entries differs or is missing:"
      echo "$changed"
      echo "Built now:"
      join <(echo "$changed" | cut -d' ' -f1) <(echo "$current") || true
      echo "See one with: objdump -d -r -w $library --disassemble=<entry>"
      exit 1
    fi
    echo "all $(wc -l < "$reference") recorded entries match $reference"
    ;;
  *)
    usage
    ;;
esac
