#!/usr/bin/env bash
# A throwaway PostgreSQL server for the store's tests: a new cluster in a
# new temporary folder, reachable only through a Unix socket in that folder
# (no TCP), trusted for its one superuser. Run as root, the server runs as
# the unprivileged user "postgres" (or "nobody" where that does not exist).
#
#   scripts/store-test-postgres.sh start URL-FILE   start one; write its URL to URL-FILE
#   scripts/store-test-postgres.sh stop URL-FILE    stop the one named there and remove it
#
# Without Debian's postgresql package, start writes no URL file and says
# so: the tests that need the server then skip. When QUARVEL_TEST_POSTGRES
# is already set (scripts/test.sh started a server), start and stop leave
# everything to the one who started it.
set -euo pipefail
mode=${1:-}
url_file=${2:-}
[[ ( $mode == start || $mode == stop ) && -n $url_file ]] || { echo "usage: $0 start|stop URL-FILE" >&2; exit 2; }
folder_file="$url_file.folder"

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)

as_server_user() {
  if [[ $(id -u) -eq 0 ]]; then
    local user=postgres
    id "$user" >/dev/null 2>&1 || user=nobody
    runuser -u "$user" -- "$@"
  else
    "$@"
  fi
}

server_user() {
  if [[ $(id -u) -eq 0 ]]; then
    if id postgres >/dev/null 2>&1; then echo postgres; else echo nobody; fi
  else
    id -un
  fi
}

if [[ $mode == start ]]; then
  if [[ -n ${QUARVEL_TEST_POSTGRES:-} ]]; then
    echo "using the server of QUARVEL_TEST_POSTGRES"
    exit 0
  fi
  # A server an interrupted run left behind is stopped first, so that no
  # start ever loses track of a running server.
  [[ -f $folder_file ]] && "$0" stop "$url_file"
  rm -f "$url_file" "$folder_file"
  if [[ -z $bin || ! -x $bin/initdb || ! -x $bin/pg_ctl ]]; then
    echo "PostgreSQL is not installed (Debian package postgresql): the store's server tests will skip"
    exit 0
  fi
  folder=$(mktemp -d /tmp/quarvel-store-pg.XXXXXX)
  chmod 755 "$folder"
  [[ $(id -u) -eq 0 ]] && chown "$(server_user)" "$folder"
  as_server_user "$bin/initdb" -D "$folder/data" -U quarvel --auth=trust --no-sync -E UTF8 --locale=C.UTF-8 \
    >"$folder/initdb.log" 2>&1 || { cat "$folder/initdb.log" >&2; rm -rf "$folder"; exit 1; }
  # No TCP at all; the socket in the folder; no waiting for the disk.
  as_server_user "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
    -o "-c listen_addresses='' -k $folder -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" \
    start >/dev/null || { cat "$folder/server.log" >&2; rm -rf "$folder"; exit 1; }
  echo "$folder" > "$folder_file"
  echo "postgresql:///postgres?host=$folder&user=quarvel" > "$url_file"
  echo "PostgreSQL test server on the socket in $folder"
  exit 0
fi

# stop
if [[ -n ${QUARVEL_TEST_POSTGRES:-} && ! -f $folder_file ]]; then exit 0; fi
[[ -f $folder_file ]] || exit 0
folder=$(cat "$folder_file")
if [[ -d $folder/data ]]; then
  as_server_user "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
fi
case $folder in
  /tmp/quarvel-store-pg.*) rm -rf "$folder" ;;
esac
rm -f "$url_file" "$folder_file"
