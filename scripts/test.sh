#!/usr/bin/env bash
# Installs what is missing, builds everything (plain and checked variants)
# and runs the whole test suite with CTest. The store's tests get a
# throwaway PostgreSQL server (a temporary cluster on a Unix socket, no
# network), which is stopped and removed afterwards, also when tests fail;
# here they must run, not skip.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
QUARVEL_GUI_TEST_TOOLS=1 "$root/scripts/deps.sh"
"$root/scripts/build.sh"
jobs=$(nproc)

server=$(mktemp -d)
trap '"$root/scripts/store-test-postgres.sh" stop "$server/url"; rm -rf "$server"' EXIT
"$root/scripts/store-test-postgres.sh" start "$server/url"
[[ -f "$server/url" ]] || { echo "no PostgreSQL test server could be started" >&2; exit 1; }
QUARVEL_TEST_POSTGRES=$(cat "$server/url")
export QUARVEL_TEST_POSTGRES QUARVEL_REQUIRE_TEST_POSTGRES=1

cd "$root/build"
ctest --output-on-failure -j "$jobs" "$@"
