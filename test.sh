#!/usr/bin/env bash
# Sets up and runs every test of Caldora Bancos.
set -euo pipefail
cd "$(dirname "$0")"
export CALDORA_WITH_TEST_TOOLS=1
source scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure --parallel 2
