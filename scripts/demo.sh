#!/usr/bin/env bash
# Installs what is missing, builds, creates the embedded demo database when
# missing and opens the application on it.
#   --virtual-reader  runs the demo on libfprint's virtual image reader: the
#                     panel's touches are synthetic pictures that libfprint
#                     scans and our matcher identifies. It keeps a folder of
#                     its own, whose demo fingers are enrolled through that
#                     reader on its first start (half a minute or so).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
demo_dir="${TAMVIRA_DEMO_DIR:-$HOME/.local/share/tamvira-demo}"
reader=()
if [[ "${1:-}" == "--virtual-reader" ]]; then
    shift
    demo_dir="${TAMVIRA_DEMO_DIR:-$HOME/.local/share/tamvira-demo-virtual}"
    reader=(--reader virtual-image)
fi
exec ./build/src/tamvira --demo "$demo_dir" "${reader[@]}" "$@"
