#!/usr/bin/env bash
# Installs what is missing, builds, creates the embedded demo database when
# missing and opens the application on it.
#   --virtual-reader  runs the demo on libfprint's virtual image reader: the
#                     panel's touches are synthetic pictures that libfprint
#                     scans and our matcher identifies. It keeps a folder of
#                     its own beside the simulated one (the same name with
#                     "-virtual" added, $TAMVIRA_DEMO_DIR's too), whose demo
#                     fingers are enrolled through that reader on its first
#                     start (half a minute or so).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
demo_dir="${TAMVIRA_DEMO_DIR:-$HOME/.local/share/tamvira-demo}"
demo_dir="${demo_dir%/}"
reader=()
if [[ "${1:-}" == "--virtual-reader" ]]; then
    shift
    # Its enrollment replaces the fingers of the folder it runs in: never the simulated one's.
    demo_dir="${demo_dir}-virtual"
    reader=(--reader virtual-image)
fi
exec ./build/src/tamvira --demo "$demo_dir" "${reader[@]}" "$@"
