#!/usr/bin/env bash
# Time from process start to the main window shown on the embedded demo
# database: median of several runs (the demo folder is made by the first).
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-9}"
dir="$(mktemp -d)"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
./build/src/tamvira --demo "$dir/demo" --quit-after-start >/dev/null 2>&1
times=()
for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    out=$(./build/src/tamvira --demo "$dir/demo" --quit-after-start 2>/dev/null)
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000000 )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "runs: ${times[*]} ms"
echo "median: ${sorted[$(( runs / 2 ))]} ms; $out"
rm -rf "$dir"
