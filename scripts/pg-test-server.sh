#!/usr/bin/env bash
# A private PostgreSQL server for one test run, on this machine only.
#   pg-test-server.sh start DIR   initialise DIR/data, start the server on a
#                                 free 127.0.0.1 port (socket in DIR), create
#                                 the test login and the databases from
#                                 db/postgresql, write DIR/env for the tests
#   pg-test-server.sh stop DIR    stop it (the caller removes DIR)
#   pg-test-server.sh pause DIR   stop it, keeping its data and port
#   pg-test-server.sh resume DIR  start it again after pause
#   pg-test-server.sh restart DIR stop it and start it again (tests use
#                                 these to take the server away)
# Installs nothing: setup.sh brings the server and its ODBC driver. The server
# refuses to run as root, so under root it runs as the postgres user, which
# must own DIR (give a folder it can reach, e.g. from mktemp -d in /tmp).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cmd=${1:?usage: pg-test-server.sh start|stop DIR}
dir=${2:?usage: pg-test-server.sh start|stop DIR}

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
[ -x "$pgbin/pg_ctl" ] || { echo "PostgreSQL server programs not found (run scripts/setup.sh)" >&2; exit 1; }

as_server() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

if [ "$cmd" = stop ]; then
    cd /
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_server "$pgbin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null || true
    fi
    exit 0
fi
case "$cmd" in
pause | resume | restart)
    cd /
    if [ "$cmd" != resume ]; then
        as_server "$pgbin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    fi
    if [ "$cmd" != pause ]; then
        as_server "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null
    fi
    exit 0
    ;;
esac
[ "$cmd" = start ] || { echo "unknown command $cmd" >&2; exit 2; }

mkdir -p "$dir"
[ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
chmod 700 "$dir"
cd "$dir"  # the server's user may not enter the caller's folder

# The first port from 55432 on that nobody listens on.
port=55432
while (: </dev/tcp/127.0.0.1/$port) 2>/dev/null; do port=$((port + 1)); done

as_server "$pgbin/initdb" -D "$dir/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
    -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log"
# Test data only: durability buys nothing here and costs most of the time.
cat >>"$dir/data/postgresql.conf" <<EOF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dir'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 80
shared_buffers = 64MB
EOF
as_server "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null

login=tamvira
password="test-$RANDOM$RANDOM"
psql_as() {  # user database, script on stdin
    local user=$1 db=$2
    shift 2
    as_server "$pgbin/psql" -X -q -h "$dir" -p "$port" -U "$user" -d "$db" -v ON_ERROR_STOP=1 "$@"
}
psql_as postgres postgres <<EOF
CREATE ROLE $login LOGIN PASSWORD '$password';
CREATE DATABASE "VEDAVOZAVAR" OWNER $login;
CREATE DATABASE "TAMVIRA_AR" OWNER $login;
CREATE DATABASE "102_AR" OWNER $login;
CREATE DATABASE "HRD" OWNER $login;
EOF
psql_as "$login" VEDAVOZAVAR <"$repo/db/postgresql/user.sql"
psql_as "$login" TAMVIRA_AR <"$repo/db/postgresql/ar.sql"
psql_as "$login" 102_AR <"$repo/db/postgresql/ar.sql"
psql_as "$login" HRD <"$repo/db/postgresql/hrd.sql"
# The head-office HR table through a foreign server, as a linked server does.
# The extension lives apart from the tables, which the tests drop and recreate.
psql_as postgres VEDAVOZAVAR -c "CREATE SCHEMA fdw" -c "CREATE EXTENSION postgres_fdw WITH SCHEMA fdw" \
    -c "GRANT USAGE ON FOREIGN DATA WRAPPER postgres_fdw TO $login"
psql_as "$login" VEDAVOZAVAR -v hr_host=127.0.0.1 -v hr_port="$port" -v hr_user="$login" \
    -v hr_password="$password" <"$repo/db/postgresql/hrd-link.sql"

cat >"$dir/env" <<EOF
TAMVIRA_PG_HOST=127.0.0.1
TAMVIRA_PG_PORT=$port
TAMVIRA_PG_USER=$login
TAMVIRA_PG_PASSWORD=$password
TAMVIRA_PG_DIR='$dir'
TAMVIRA_PG_SCRIPT='$repo/scripts/pg-test-server.sh'
EOF
chmod 644 "$dir/env"
echo "PostgreSQL test server on 127.0.0.1:$port ($dir)"
