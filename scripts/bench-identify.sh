#!/usr/bin/env bash
# Identification at scale: libfprint's own matching and ours side by side on
# the same synthetic prints (touch-to-identify at 100, 1,000 and 10,000
# prints, comparisons per core, accuracy), then the station's gallery refresh
# at 10,000 employees. The prints are kept in a cache folder, so a second run
# skips making them. Arguments go to bench_identify (see its header).
set -euo pipefail
cd "$(dirname "$0")/.."
cache="${BENCH_CACHE:-build/bench-prints}"
mkdir -p "$cache"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
./build/tests/bench_identify --cache "$cache" "$@"
./build/tests/bench_refresh --cache "$cache"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
