#!/usr/bin/env bash
# Installs what is missing, builds, creates the embedded demo database when
# missing and opens the application on it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
demo_dir="${TAMVIRA_DEMO_DIR:-$HOME/.local/share/tamvira-demo}"
exec ./build/src/tamvira --demo "$demo_dir" "$@"
