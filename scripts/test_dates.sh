# Runs the test programs that depend on the calendar again at awkward dates, with this machine's
# clock faked (Debian's faketime): a month's last day, 31 December at 23:59, 1 January, 29 February,
# and dates that once broke the suite. The procedures read the workstation's clock on both
# back-ends, so the demo, the tests and the procedures agree on today; every test process runs the
# real clock moved by one offset, taken when the date's run starts (the monotonic clock, which
# timers and waits use, is not moved). The PostgreSQL server keeps its own clock.
#
# Sourced by test.sh after the ordinary run (needs $build_dir and scripts/test_postgres.sh).
# CALDORA_TEST_DATES="2026-12-31 23:59:00;2027-01-01 00:00:30" runs other dates; "" runs none.
set -euo pipefail

caldora_faketime_lib() {
  local lib
  for lib in /usr/lib/*/faketime/libfaketimeMT.so.1 /usr/lib/faketime/libfaketimeMT.so.1; do
    [ -f "$lib" ] && { echo "$lib"; return 0; }
  done
  return 1
}

caldora_test_dates() {
  local lib
  if ! lib="$(caldora_faketime_lib)"; then
    echo "Fechas forzadas: falta libfaketime (paquete faketime)." >&2
    return 1
  fi
  # "|pg": the PostgreSQL half runs at that date too (its date arithmetic is its own); elsewhere the
  # company file only, to keep the run short
  local default_dates="2026-11-30 17:45:00|pg;2026-12-31 23:59:00|pg;2027-01-01 00:00:30|pg;2028-02-29 12:00:00|pg;2026-12-14 09:00:00;2026-12-20 11:00:00;2027-03-01 08:30:00;2026-02-06 10:00:00;2026-03-01 10:00:00;2026-06-06 10:00:00;2026-10-04 10:00:00"
  local dates="${CALDORA_TEST_DATES-$default_dates}"
  # every program whose answers follow the calendar; the drawing and file layers do not
  local programs=(companydb_tests reports_tests reconciliation_tests movements_tests checks_tests catalogs_tests lookups_tests app_tests core_tests)
  # the demo's own dates test gives its dates itself; several processes racing and a server that
  # never answers follow no calendar
  local skip='DemoCompany.*:Processes.*:Servers.AnUnreachableSqlServer*'
  local failed=() date program
  IFS=';' read -r -a date_list <<<"$dates"
  local entry with_pg
  for entry in "${date_list[@]}"; do
    [ -n "$entry" ] || continue
    date="${entry%|pg}"
    with_pg=0
    [ "$date" != "$entry" ] && [ -n "${CALDORA_TEST_PG:-}" ] && with_pg=1
    local filter="-$skip"
    ((with_pg)) || filter="$filter:*Postgre*"
    echo "== Pruebas con la fecha $date$( ((with_pg)) && echo ' (archivo y PostgreSQL)' || echo ' (archivo)')"
    local offset
    offset=$(( $(date -d "$date" +%s) - $(date +%s) ))
    local fake
    fake="$( ((offset < 0)) && echo "${offset}s" || echo "+${offset}s")"
    local logs
    logs="$(mktemp -d)"
    for program in "${programs[@]}"; do
      [ -x "$build_dir/tests/$program" ] || continue
      # two at a time, as ctest runs them
      while [ "$(jobs -rp | wc -l)" -ge 2 ]; do wait -n || true; done
      ( cd "$build_dir/tests" &&
        LD_PRELOAD="$lib" FAKETIME="$fake" FAKETIME_DONT_FAKE_MONOTONIC=1 CALDORA_MONEY_SECONDS=3 QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
          "./$program" --gtest_brief=1 --gtest_filter="$filter" >"$logs/$program.log" 2>&1
        echo $? >"$logs/$program.rc" ) &
    done
    wait
    for program in "${programs[@]}"; do
      [ -f "$logs/$program.rc" ] || continue
      if [ "$(cat "$logs/$program.rc")" != 0 ]; then
        echo "-- $program falló con la fecha $date:"
        grep -E '^\[  FAILED  \]|Failure|Which is|Expected|actual' "$logs/$program.log" | head -n 60 || tail -n 40 "$logs/$program.log"
        failed+=("$date: $program")
      else
        grep -E '^\[  PASSED  \]' "$logs/$program.log" | sed "s/^/   $program /" || true
      fi
    done
    rm -rf "$logs"
  done
  if ((${#failed[@]})); then
    printf 'Fallaron con fecha forzada:\n' >&2
    printf '  %s\n' "${failed[@]}" >&2
    return 1
  fi
  echo "Todas las fechas forzadas pasaron."
}
