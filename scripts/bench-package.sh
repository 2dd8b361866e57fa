#!/usr/bin/env bash
# Measures the package: its size, its installed size, the start-up of the
# installed program to its main window against the build tree's (a fresh
# demo folder made first, then the median of several starts each), and what
# the log file costs on the station's touch path (build/tests/bench_logging).
# Installs the package and purges it afterwards: root or sudo.
#   scripts/bench-package.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-7}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
deb=$(./scripts/package.sh | tail -n 1)
cmake --build build -j"$(nproc)" --target bench_logging >/dev/null
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "package $(basename "$deb"): $(( $(stat -c %s "$deb") / 1024 )) KiB; installed size $(dpkg-deb -f "$deb" Installed-Size) KiB"

DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$deb" >/dev/null
trap 'DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq tamvira >/dev/null' EXIT
export QT_QPA_PLATFORM=offscreen
startup() {
    local program=$1 dir
    dir=$(mktemp -d)
    XDG_DATA_HOME="$dir/data" "$program" --demo "$dir/demo" --quit-after-start >/dev/null 2>&1
    local times=()
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s%N)
        XDG_DATA_HOME="$dir/data" "$program" --demo "$dir/demo" --quit-after-start >/dev/null 2>&1
        end=$(date +%s%N)
        times+=($(( (end - start) / 1000000 )))
    done
    rm -rf "$dir"
    local sorted
    sorted=($(printf '%s\n' "${times[@]}" | sort -n))
    echo "median ${sorted[$(( runs / 2 ))]} ms, range ${sorted[0]}..${sorted[$(( runs - 1 ))]} ms (${times[*]})"
}
echo "start-up to main window, installed /usr/bin/tamvira: $(startup /usr/bin/tamvira)"
echo "start-up to main window, build tree build/src/tamvira: $(startup ./build/src/tamvira)"
./build/tests/bench_logging 40 2>/dev/null
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
