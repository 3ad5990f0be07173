#!/bin/bash
# Runs a command against a private PostgreSQL server: a throw-away cluster in a temporary folder,
# listening on loopback only, password login for one test superuser. The command sees
# MARVIX_TEST_ENGINE=postgres and MARVIX_TEST_PGHOST/PGPORT/PGUSER/PGPASSWORD; the server is
# stopped and its folder removed when the script ends, whatever the command's outcome.
#   tests/pg.sh ctest --output-on-failure -L rules
# MARVIX_PG_DURABLE=1 keeps fsync, synchronous commit and full-page writes on, as an office server
# runs, for benchmarks whose figures must be what an office gets:
#   MARVIX_PG_DURABLE=1 tests/pg.sh build/bench/load_bench
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 command [args...]" >&2
  exit 2
fi

pgbin=""
for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V); do
  [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ] && pgbin="$d"
done
if [ -z "$pgbin" ]; then
  echo "pg.sh: PostgreSQL server binaries not found (install the postgresql package)" >&2
  exit 1
fi

# The server refuses to run as root: run it as the package's system user, or one of our own.
as_server=()
runas=""
if [ "$(id -u)" -eq 0 ]; then
  if id -u postgres >/dev/null 2>&1; then
    runas=postgres
  else
    id -u marvixpg >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin marvixpg
    runas=marvixpg
  fi
  as_server=(runuser -u "$runas" --)
fi

# As root the folder must be reachable by the server's user, whatever TMPDIR says.
tmpbase=${TMPDIR:-/tmp}
[ -n "$runas" ] && tmpbase=/tmp
workdir=$(mktemp -d "$tmpbase/marvix-pg.XXXXXX")
datadir="$workdir/data"
logfile="$workdir/server.log"
started=0

# Server programs run from the work folder: the caller's folder may be closed to the server's user.
server() { (cd "$workdir" && "${as_server[@]}" "$@"); }

cleanup() {
  local rc=$?
  # also a server that pg_ctl gave up waiting for
  if [ "$started" -eq 1 ] || [ -f "$datadir/postmaster.pid" ]; then
    server "$pgbin/pg_ctl" -D "$datadir" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$workdir"
  exit $rc
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

[ -n "$runas" ] && chown "$runas" "$workdir"
chmod 700 "$workdir"

user=marvix_test
password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
pwfile="$workdir/pw"
(umask 077 && printf '%s\n' "$password" >"$pwfile")
[ -n "$runas" ] && chown "$runas" "$pwfile"

server "$pgbin/initdb" -D "$datadir" -U "$user" --pwfile="$pwfile" --auth=scram-sha-256 \
  -E UTF8 --locale=C.UTF-8 --no-sync >"$workdir/initdb.log" 2>&1 || {
  cat "$workdir/initdb.log" >&2
  exit 1
}
rm -f "$pwfile"

# Durability is of no use to a throw-away test server; speed is. Benchmarks may ask for it.
if [ "${MARVIX_PG_DURABLE:-0}" = 1 ]; then
  durability="-c fsync=on -c synchronous_commit=on -c full_page_writes=on"
else
  durability="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
fi

# A free port: try random ones until a server starts on one.
port=0
for attempt in $(seq 1 20); do
  candidate=$((20000 + RANDOM % 30000))
  if (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
    continue # something listens there
  fi
  if server "$pgbin/pg_ctl" -D "$datadir" -l "$logfile" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $candidate -c unix_socket_directories=$workdir \
        $durability -c max_connections=300 -c shared_buffers=64MB" start >/dev/null 2>&1; then
    port=$candidate
    started=1
    break
  fi
done
if [ "$port" -eq 0 ]; then
  echo "pg.sh: the PostgreSQL test server did not start" >&2
  [ -f "$logfile" ] && tail -n 30 "$logfile" >&2
  exit 1
fi

export MARVIX_TEST_ENGINE=postgres
export MARVIX_TEST_PGHOST=127.0.0.1
export MARVIX_TEST_PGPORT=$port
export MARVIX_TEST_PGUSER=$user
export MARVIX_TEST_PGPASSWORD=$password
export MARVIX_TEST_PGDURABLE=${MARVIX_PG_DURABLE:-0}
echo "pg.sh: PostgreSQL $("$pgbin/postgres" --version | awk '{print $3}') on 127.0.0.1:$port (durable commits: $([ "$MARVIX_TEST_PGDURABLE" = 1 ] && echo on || echo off))"

set +e
"$@"
status=$?
set -e
exit $status
