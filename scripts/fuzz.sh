#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# (in build-fuzz/, apart from the program's build) and runs each for SECONDS (default 60).
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# New inputs found go to build-fuzz/corpus/TARGET; a crashing input is kept as
# build-fuzz/crashes/TARGET-crash-... and the script ends with an error.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
((${#targets[@]})) || targets=(fuzz_parser fuzz_companydb fuzz_inifile fuzz_xlsx fuzz_numfmt fuzz_numbers)

# the packages of the build and of the tests (clang among them), without building the program
export CALDORA_WITH_TEST_TOOLS=1 CALDORA_PACKAGES_ONLY=1
source scripts/setup.sh
set -euo pipefail

build="${CALDORA_FUZZ_BUILD_DIR:-build-fuzz}"
log="$(mktemp)"
if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=None -DCALDORA_FUZZ=ON \
       && cmake --build "$build" --parallel; } >"$log" 2>&1; then
  cat "$log"; rm -f "$log"
  echo "La compilación de los objetivos de fuzzing falló." >&2
  exit 1
fi
rm -f "$log"

# The command texts' words for the database targets, taken from the procedures as they are now.
{
  echo '"Exec "'; echo '"@Opcion="'; echo "\"'\""; echo '"NULL"'; echo "\"N'\""; echo '","'; echo '"="'
  grep -rhoE '"cdx[A-Za-z]+"' companydb | sort -u
  grep -rhoE '\((u)?"[A-Z][A-Za-z_]+"' companydb/procs | sed -E 's/^\(u?"([A-Za-z_]+)"/"@\1="/' | sort -u
  for o in 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 A B C G; do echo "\"'$o'\""; done
  for n in 0 -1 1e308 9223372036854775807 922337203685478 0.00001 "'inf'" "'nan'" "'2025-01-15'"; do echo "\"$n\""; done
} > "$build/commands.dict"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen
failed=()
passed=0
mkdir -p "$build/crashes"
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  seeds="fuzz/corpus/${t#fuzz_}"
  [ "$t" = fuzz_parser ] || [ "$t" = fuzz_companydb ] && seeds=fuzz/corpus/commands
  args=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build/crashes/$t-")
  case "$t" in
    fuzz_parser|fuzz_companydb) args+=(-dict="$build/commands.dict" -max_len=2048) ;;
    fuzz_xlsx) args+=(-max_len=65536) ;;
    *) args+=(-max_len=4096) ;;
  esac
  echo "== $t (${seconds} s)"
  out="$build/$t.log"
  if "$build/$t" "${args[@]}" "$corpus" "$seeds" >"$out" 2>&1; then
    passed=$((passed + 1))
    { grep -E '^#[0-9]+[[:space:]]+DONE' "$out" || grep -E '^#[0-9]+' "$out" || true; } | tail -1 | sed 's/^/   /'
    { grep -E 'stat::average_exec_per_sec|stat::number_of_executed_units' "$out" || true; } | sed 's/^/   /'
  else
    failed+=("$t")
    tail -60 "$out"
    echo "   $t falló: la entrada está en $build/crashes/" >&2
  fi
done
echo "fuzz: ${passed} passed, ${#failed[@]} failed"
((${#failed[@]} == 0))
