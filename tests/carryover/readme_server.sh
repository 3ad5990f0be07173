#!/bin/bash
# Follows the README's "Several PCs" section on a private PostgreSQL server: the commands of its
# step 2 (read from README.md, run against this server instead of the system's), the settings file
# of its example (host, port and password put in), owner-only as it says; then the program's
# own code starts on that login, carries a generated office over and backs the server up and
# restores it (ReadmeServer.* in test_carryover).
#   tests/carryover/readme_server.sh BUILD_DIR
# With MARVIX_CARRYOVER_FILE naming an SQLite database (the generator's full one), the time to
# carry it over is printed too (bench/restore_bench --carryover).
set -euo pipefail

src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
readme="$src/README.md"

pgbin=""
for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V); do
  [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ] && pgbin="$d"
done
if [ -z "$pgbin" ]; then
  echo "readme_server.sh: PostgreSQL server binaries not found (README step 1: sudo apt-get install postgresql)" >&2
  exit 1
fi

# The README's section, its step 2 commands and its settings file.
section=$(awk '/^## Several PCs/{f=1;next} /^## /{f=0} f' "$readme")
mapfile -t commands < <(printf '%s\n' "$section" | sed -n 's/^[[:space:]]*sudo -u postgres \(create[a-z]* .*\)$/\1/p')
ini=$(printf '%s\n' "$section" | awk '/^```ini/{f=1;next} /^```/{f=0} f')
# the administrator's backup of the whole database and its loading back, with the umask before it
dumpcmd=$(printf '%s\n' "$section" | sed -n 's/^[[:space:]]*(umask [0-7]* && sudo -u postgres \(pg_dump [^)]*\))$/\1/p')
restorecmd=$(printf '%s\n' "$section" | sed -n 's/^[[:space:]]*sudo -u postgres \(pg_restore .*\)$/\1/p')
# the umask kept to the one command: "(umask 077 && sudo -u postgres pg_dump ... > file)"
dumpumask=$(printf '%s\n' "$section" | sed -n 's/^[[:space:]]*(umask \([0-7]*\) && sudo -u postgres pg_dump .*$/\1/p')
if [ ${#commands[@]} -ne 2 ] || [ -z "$ini" ] || [ -z "$dumpcmd" ] || [ -z "$restorecmd" ] || [ -z "$dumpumask" ]; then
  echo "readme_server.sh: the README's Several PCs section no longer has its two commands, its settings file," \
    "and the administrator's umask, pg_dump and pg_restore" >&2
  exit 1
fi

# The server refuses to run as root: as pg.sh, run it as the package's system user or one of our own.
as_server=()
runas=""
if [ "$(id -u)" -eq 0 ]; then
  if id -u postgres >/dev/null 2>&1; then runas=postgres; else
    id -u marvixpg >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin marvixpg
    runas=marvixpg
  fi
  as_server=(runuser -u "$runas" --)
fi
tmpbase=${TMPDIR:-/tmp}
[ -n "$runas" ] && tmpbase=/tmp
workdir=$(mktemp -d "$tmpbase/marvix-readme.XXXXXX")
datadir="$workdir/data"
started=0
server() { (cd "$workdir" && "${as_server[@]}" "$@"); }
cleanup() {
  local rc=$?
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
chmod 711 "$workdir"

# A cluster as the package makes one: the superuser "postgres" over the local socket, every
# other login with its password over TCP.
server "$pgbin/initdb" -D "$datadir" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
  -E UTF8 --locale=C.UTF-8 --no-sync >"$workdir/initdb.log" 2>&1 || { cat "$workdir/initdb.log" >&2; exit 1; }
mkdir "$workdir/socket"
[ -n "$runas" ] && chown "$runas" "$workdir/socket"
port=0
for attempt in $(seq 1 20); do
  candidate=$((20000 + RANDOM % 30000))
  (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null && continue
  # durable commits, as an office's server runs
  if server "$pgbin/pg_ctl" -D "$datadir" -l "$workdir/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $candidate -c unix_socket_directories=$workdir/socket" start >/dev/null 2>&1; then
    port=$candidate
    started=1
    break
  fi
done
[ "$port" -ne 0 ] || { echo "readme_server.sh: the server did not start" >&2; tail -n 30 "$workdir/server.log" >&2 || true; exit 1; }
echo "readme_server.sh: PostgreSQL $("$pgbin/postgres" --version | awk '{print $3}') on 127.0.0.1:$port"

# Step 2, as "sudo -u postgres" runs it on the server: the superuser over the local socket.
password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
for cmd in "${commands[@]}"; do
  echo "readme_server.sh: $cmd"
  read -r -a words <<<"$cmd"
  # createuser --pwprompt reads the password twice; without a terminal it reads standard input
  printf '%s\n%s\n' "$password" "$password" |
    PGHOST="$workdir/socket" PGPORT=$port PGUSER=postgres setsid -w "$pgbin/${words[0]}" "${words[@]:1}"
done

# The settings file of the README, pointing at this server, kept to its owner.
home="$workdir/home"
mkdir -p "$home/works"
printf '%s\n' "$ini" | sed -e "s/^host=.*/host=127.0.0.1/" -e "s/^port=.*/port=$port/" \
  -e "s/^password=.*/password=$password/" >"$home/works/connection.ini"
(cd "$home" && chmod 600 works/connection.ini)

export QT_QPA_PLATFORM=offscreen
MARVIX_README_HOME="$home" "$build/tests/carryover/test_carryover" --gtest_filter='ReadmeServer.*' --gtest_also_run_disabled_tests

# The administrator's backup, as the README writes it: "command > file" under its umask, then
# "command < file" to load it back; the office's rows are the same afterwards.
admin="$workdir/admin"
mkdir "$admin"
pgenv=(env PGHOST="$workdir/socket" PGPORT=$port PGUSER=postgres)
counts() { "${pgenv[@]}" "$pgbin/psql" -d marvix -tAc "select (select count(*) from product), (select count(*) from customer), (select count(*) from outlist)"; }
before=$(counts)
echo "readme_server.sh: umask $dumpumask; $dumpcmd"
read -r -a words <<<"${dumpcmd%%>*}"
(cd "$admin" && umask "$dumpumask" && "${pgenv[@]}" "$pgbin/${words[0]}" "${words[@]:1}" >"${dumpcmd##*> }")
dumpfile="$admin/${dumpcmd##*> }"
mode=$(stat -c %a "$dumpfile")
if [ "$mode" != 600 ]; then
  echo "readme_server.sh: the administrator's dump is readable by others (mode $mode)" >&2
  exit 1
fi
echo "readme_server.sh: $restorecmd"
read -r -a words <<<"${restorecmd%%<*}"
(cd "$admin" && "${pgenv[@]}" "$pgbin/${words[0]}" "${words[@]:1}" <"${restorecmd##*< }")
after=$(counts)
if [ "$before" != "$after" ]; then
  echo "readme_server.sh: the database loaded back differs: $before before, $after after" >&2
  exit 1
fi
echo "readme_server.sh: dump private (mode $mode) and loaded back ($after)"

if [ -n "${MARVIX_CARRYOVER_FILE:-}" ]; then
  MARVIX_HOME="$home" "$build/bench/restore_bench" --carryover "$MARVIX_CARRYOVER_FILE"
fi
