# Installs what the build needs (Debian packages) and builds the program, its tests and tools.
# Sourced by run.sh and test.sh; quiet when nothing is missing.
set -euo pipefail
packages=(cmake ninja-build g++ qt6-base-dev libqt6sql6-sqlite libgl-dev libgtest-dev libsqlite3-dev fonts-dejavu-core libzip-dev libpugixml-dev
  pkg-config libxlsxwriter-dev zlib1g-dev fonts-liberation qt6-translations-l10n
  libpq-dev libqt6sql6-psql libqt6sql6-odbc tdsodbc unixodbc)
# The tests also read the program's files with readers that are not ours, fuzz with clang, and run the
# company database on a throw-away PostgreSQL cluster.
if [ "${CALDORA_WITH_TEST_TOOLS:-0}" = 1 ]; then
  packages+=(poppler-utils qpdf python3-openpyxl clang libclang-rt-14-dev postgresql faketime)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Instalando paquetes: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if [ "${CALDORA_PACKAGES_ONLY:-0}" = 1 ]; then
  return 0 2>/dev/null || exit 0
fi
if ! command -v ccache >/dev/null 2>&1 && apt-cache show ccache >/dev/null 2>&1; then
  # optional: faster rebuilds
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq ccache >/dev/null 2>&1 || true
fi
build_dir="${CALDORA_BUILD_DIR:-build}"
log="$(mktemp)"
if ! { cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build "$build_dir" --parallel; } >"$log" 2>&1; then
  cat "$log"
  rm -f "$log"
  echo "La compilación falló." >&2
  exit 1
fi
rm -f "$log"
