#!/usr/bin/env bash
# Builds the Debian package build/tamvira_<version>_amd64.deb from the build
# tree (CPack; dependencies computed by dpkg-shlibdeps) and prints its path.
#   scripts/package.sh           build it
#   scripts/package.sh --check   build it, then lintian, desktop-file-validate,
#                                appstreamcli; install it with apt-get, run
#                                the installed program (version, a fresh demo
#                                offscreen to its main window), purge it and
#                                check that nothing of it is left. Needs root
#                                or sudo; CI runs it from scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
[ -f build/CMakeCache.txt ] || ./scripts/setup.sh

# The package installs under /usr and /etc whatever the tree was configured for.
cmake -S . -B build -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build -j"$(nproc)" --target tamvira packaging_docs
(cd build && cpack -G DEB >/dev/null)
version=$(sed -n 's/^set(TAMVIRA_VERSION \(.*\))$/\1/p' build/CMakeCache.txt)
[ -n "$version" ] || version=$(grep -oP 'gVERSILABEL = QStringLiteral\("\K[0-9.]+' src/shell/mdlmain.cpp)
deb="$repo/build/tamvira_${version}_amd64.deb"
[ -f "$deb" ] || { echo "package.sh: $deb was not made" >&2; exit 1; }
echo "$deb"
[ "${1:-}" = "--check" ] || exit 0

fail() { echo "package check: $*" >&2; exit 1; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# lintian: errors fail; warnings are listed (README explains the ones left).
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian found errors"
desktop-file-validate packaging/id.tamvira.Tamvira.desktop packaging/id.tamvira.Tamvira.Station.desktop ||
    fail "desktop entries"
appstreamcli validate --no-net --explain packaging/id.tamvira.Tamvira.metainfo.xml || fail "AppStream metadata"

DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$deb" >/dev/null || fail "apt-get install"
listed=$(mktemp)
trap 'rm -f "$listed"' EXIT
dpkg -L tamvira >"$listed"
[ "$(/usr/bin/tamvira --version)" = "tamvira $version" ] || fail "tamvira --version"
[ "$(stat -c '%a %U:%G' /etc/tamvira/tamvira.ini)" = "640 root:tamvira" ] || fail "/etc/tamvira/tamvira.ini permissions"

# A fresh demo folder, offscreen, until the main window is shown (the log says so).
run=$(mktemp -d)
QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$run/data" XDG_CONFIG_HOME="$run/config" \
    timeout 120 /usr/bin/tamvira --demo "$run/demo" --quit-after-start >/dev/null ||
    fail "the installed program did not reach its main window"
grep -q 'info tamvira.startup: main window shown' "$run/data/tamvira/log/tamvira.log" ||
    fail "no 'main window shown' in the log"
rm -rf "$run"

DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq tamvira >/dev/null || fail "apt-get purge"
left=0
while read -r path; do
    # Folders the package shares with others (/usr/bin, ...) stay.
    if [ -e "$path" ] && ! { [ -d "$path" ] && [ -n "$(ls -A "$path" 2>/dev/null)" ]; }; then
        echo "left after purge: $path" >&2
        left=1
    fi
done <"$listed"
for path in /etc/tamvira /var/lib/tamvira /usr/share/tamvira /usr/share/doc/tamvira; do
    [ ! -e "$path" ] || { echo "left after purge: $path" >&2; left=1; }
done
! getent group tamvira >/dev/null || { echo "left after purge: group tamvira" >&2; left=1; }
[ $left -eq 0 ] || fail "files of the package are left after purge"
echo "package check: $deb passes"
