#!/usr/bin/env bash
# Sets up and starts Caldora Bancos on the embedded demo company.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
bin="$build_dir"
tool="$bin/caldora-companydb"
if [ ! -f "$bin/demo.cbdb" ]; then
  "$tool" init --demo "$bin/demo.cbdb"
fi
if [ ! -f "$bin/demo2.cbdb" ]; then
  "$tool" init --demo --company "Comercial El Roble, S.A." "$bin/demo2.cbdb" >/dev/null
fi
if [ ! -f "$bin/Caldo.ini" ]; then
  printf '[GENERAL]\r\nCONEXIONES=2\r\n[CONEXION1]\r\nNOMBRE=Distribuidora La Ceiba, S.A.\r\nSERVER=demo.cbdb\r\nDATABASE=CaldoraOne\r\nWS1=\r\nWS2=\r\nWEBSERVICE=0\r\n[CONEXION2]\r\nNOMBRE=Comercial El Roble, S.A.\r\nSERVER=demo2.cbdb\r\nDATABASE=CaldoraOne\r\nWS1=\r\nWS2=\r\nWEBSERVICE=0\r\n' > "$bin/Caldo.ini"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No hay pantalla: el programa corre sin ventanas visibles (QT_QPA_PLATFORM=offscreen). Use xvfb-run ./run.sh para verlo bajo Xvfb." >&2
  export QT_QPA_PLATFORM=offscreen
fi
exec "$bin/caldora-bancos" "$@"
