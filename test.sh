#!/usr/bin/env bash
# Sets up and runs every test of Caldora Bancos.
# The company database suite runs on the embedded file and on a throw-away PostgreSQL cluster,
# started here and stopped when the tests end. The programs that follow the calendar run again
# at awkward dates under a faked clock (scripts/test_dates.sh).
set -euo pipefail
cd "$(dirname "$0")"
export CALDORA_WITH_TEST_TOOLS=1
# No #include reaches up a layer (the build refuses one too; this names it).
scripts/check_layers.sh
source scripts/setup.sh
source scripts/test_postgres.sh
source scripts/test_dates.sh
export QT_QPA_PLATFORM=offscreen
# A short run of every fuzzing target, so that a regression shows (scripts/fuzz.sh SECONDS runs longer).
scripts/fuzz.sh "${CALDORA_FUZZ_SMOKE_SECONDS:-6}"
ctest --test-dir "$build_dir" --output-on-failure --parallel 2
caldora_test_dates
