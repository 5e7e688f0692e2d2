# Starts a throw-away PostgreSQL cluster for the tests and stops it when the calling script ends.
# Sourced by test.sh (after setup.sh). The cluster lives in a temporary folder, is run by an
# unprivileged user (the tests may run as root), and listens only on a socket in that folder.
#
# Sets CALDORA_TEST_PG to the address the tests use ("postgresql://caldora@/postgres?host=FOLDER&port=PORT").
# When the cluster cannot start the run fails: test.sh proves both back-ends. CALDORA_ALLOW_NO_PG=1
# skips the PostgreSQL half instead, with a notice (never under CI).
#
# Also usable by hand:  source scripts/test_postgres.sh; ...; caldora_pg_stop
set -euo pipefail

caldora_pg_fail() {
  echo "PostgreSQL de prueba: $*" >&2
  if [ -n "${CI:-}" ] || [ "${CALDORA_ALLOW_NO_PG:-0}" != 1 ]; then
    echo "Sin PostgreSQL las pruebas no pueden correr completas (CALDORA_ALLOW_NO_PG=1 las omite)." >&2
    exit 1
  fi
  echo "AVISO: las pruebas de PostgreSQL se omiten en esta corrida." >&2
  unset CALDORA_TEST_PG
  return 0
}

caldora_pg_stop() {
  if [ -n "${caldora_pg_dir:-}" ] && [ -d "$caldora_pg_dir" ]; then
    if [ -f "$caldora_pg_dir/data/postmaster.pid" ]; then
      $caldora_pg_as "$caldora_pg_bin/pg_ctl" -D "$caldora_pg_dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$caldora_pg_dir"
  fi
  caldora_pg_dir=""
}

caldora_pg_start() {
  caldora_pg_bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
  if [ -z "$caldora_pg_bin" ] || [ ! -x "$caldora_pg_bin/initdb" ]; then
    caldora_pg_fail "no se encuentra el servidor (paquete postgresql)."
    return 0
  fi
  caldora_pg_dir="$(mktemp -d /tmp/caldora-pg.XXXXXX)"
  caldora_pg_as=""
  if [ "$(id -u)" -eq 0 ]; then
    # the server refuses to run as root: an unprivileged user owns the folder and runs it
    local user=postgres
    getent passwd "$user" >/dev/null || user=nobody
    chown "$user" "$caldora_pg_dir"
    caldora_pg_as="runuser -u $user --"
  fi
  chmod 700 "$caldora_pg_dir"
  local port=$((20000 + RANDOM % 20000))
  if ! $caldora_pg_as "$caldora_pg_bin/initdb" -D "$caldora_pg_dir/data" -U caldora -E UTF8 --locale=C.UTF-8 \
        --auth-local=trust --auth-host=reject -N >"$caldora_pg_dir/initdb.log" 2>&1; then
    cat "$caldora_pg_dir/initdb.log" >&2
    caldora_pg_stop
    caldora_pg_fail "initdb falló."
    return 0
  fi
  # the administrator "caldora" enters without a password; every other role must give its password
  $caldora_pg_as sh -c "printf 'local all caldora trust\nlocal all all scram-sha-256\n' > '$caldora_pg_dir/data/pg_hba.conf'"
  if ! $caldora_pg_as "$caldora_pg_bin/pg_ctl" -D "$caldora_pg_dir/data" -l "$caldora_pg_dir/server.log" -w -t 60 \
        -o "-c listen_addresses='' -k '$caldora_pg_dir' -p $port -c max_connections=200" start >/dev/null 2>&1; then
    cat "$caldora_pg_dir/server.log" >&2 || true
    caldora_pg_stop
    caldora_pg_fail "el servidor no arrancó."
    return 0
  fi
  export CALDORA_TEST_PG="postgresql://caldora@/postgres?host=$caldora_pg_dir&port=$port"
  export CALDORA_TEST_PG_BIN="$caldora_pg_bin"
  echo "PostgreSQL de prueba en $caldora_pg_dir (puerto $port)"
}

caldora_pg_dir=""
trap caldora_pg_stop EXIT
caldora_pg_start
