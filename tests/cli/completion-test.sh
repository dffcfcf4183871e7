#!/usr/bin/env bash
# The bash completion of quarvel-cli against the built program: what a user
# gets after pressing TAB at a few typical places.
set -euo pipefail
script=$1 program=$2
source "$script"
complete_at() {
  COMP_WORDS=("$program" "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _quarvel_cli
  echo "${COMPREPLY[*]}"
}
expect() {
  local want=$1 got
  shift
  got=$(complete_at "$@")
  if [[ $got != "$want" ]]; then
    echo "completing '$*': expected '$want', got '$got'" >&2
    exit 1
  fi
}
expect "bench" be
expect "compare" comp
expect "--repetitions" bench --rep
expect "--exclude" validate --exc
expect "json" bench --format j
expect "wall" bench --clock w
expect "csv" store rank --format c
expect "processor" store rank --by p
expect "memmem" bench --peer mem
expect "PosEx_RTLFixed" bench --baseline PosEx_RTL
expect "" bench --precision ""
expect "" validate -j ""
expect "PosEx_RTLFixed" bench PosEx_RTL
expect "PosEx_Pirl_SSE2_1_a PosEx_Pirl_SSE2_1_b PosEx_Pirl_SSE2_1_c PosEx_Pirl_SSE2_1_d" list --exclude PosEx_Pirl_SSE2_1_
echo "completion ok"
