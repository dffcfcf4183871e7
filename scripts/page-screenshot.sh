#!/usr/bin/env bash
# Takes a picture of a local HTML page with headless Chromium:
#   scripts/page-screenshot.sh PAGE.html OUT.png WIDTH,HEIGHT
# Chromium runs with a throwaway profile and nothing that reaches the
# network; as root it needs --no-sandbox.
set -euo pipefail
page=$(realpath "$1")
out=$2
size=$3
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
sandbox=()
[[ $(id -u) -eq 0 ]] && sandbox=(--no-sandbox)
chromium --headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update \
  --disable-sync --user-data-dir="$profile" "${sandbox[@]}" --hide-scrollbars --window-size="$size" \
  --screenshot="$out" "file://$page" 2>/dev/null
echo "Wrote $out"
