#!/bin/bash
# Installs what is missing, builds, prepares a demo root in build/demo-root
# and runs the head unit in it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build=${ZOV_BUILD_DIR:-$top/build}

if [ ! -x "$build/bin/ZovHub" ]; then
    echo "The main program is not built yet. Built so far:"
    ls "$build/lib" "$build/plugins" 2>/dev/null || true
    exit 0
fi
