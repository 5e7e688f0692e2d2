#!/usr/bin/env bash
# Runs the randomized test of the money operations for longer on both back-ends:
#   scripts/money_soak.sh [SECONDS]     (per back-end; 600 by default)
# CALDORA_MONEY_SEED repeats a run whose seed a failure printed. Expects a built tree in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
case "$seconds" in ''|*[!0-9]*) echo "Uso: scripts/money_soak.sh [SEGUNDOS]" >&2; exit 2 ;; esac
[ -x build/tests/companydb_tests ] || { echo "Falta build/tests/companydb_tests: compile primero." >&2; exit 2; }
source scripts/test_postgres.sh
export CALDORA_MONEY_SECONDS="$seconds" QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
build/tests/companydb_tests --gtest_filter='*MoneyRandom.*'
