#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (offscreen): once on
# the embedded database, then the database tests again on a PostgreSQL
# server of their own, through the ODBC driver. Arguments go to both ctest
# runs (e.g. -R tst_formlogin). Without arguments the Debian package is then
# built, checked, installed, run and purged (scripts/package.sh --check).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
./scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
cd build
status=0
ctest --output-on-failure -j"$(nproc)" -LE server "$@" || status=1

pgdir=$(mktemp -d /tmp/tamvira-pg.XXXXXX)
trap '"$repo/scripts/pg-test-server.sh" stop "$pgdir"; rm -rf "$pgdir"' EXIT
"$repo/scripts/pg-test-server.sh" start "$pgdir"
set -a
. "$pgdir/env"
set +a
# One at a time: every test makes the same databases afresh.
TAMVIRA_TEST_ENGINE=postgresql ctest --output-on-failure -L 'database|server' "$@" || status=1

if [ $# -eq 0 ]; then
    "$repo/scripts/package.sh" --check || status=1
fi
exit $status
