#!/usr/bin/env bash
# Names every #include that reaches up a layer (the build refuses them too; this says which, and where).
# Layers from the bottom: companydb, base, widgets, platform, shared (lookups, checks, reportparts),
# features (catalogs, movements, reconciliation, reports), app. Exits 1 when it finds one.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A rank=([companydb]=0 [base]=1 [widgets]=2 [platform]=3 [lookups]=4 [checks]=4 [reportparts]=4
                 [catalogs]=5 [movements]=5 [reconciliation]=5 [reports]=5 [app]=6)
found=0
while IFS= read -r file; do
  case "$file" in
    companydb/*) own=companydb ;;
    src/*) own=${file#src/}; own=${own%%/*} ;;
    *) continue ;;
  esac
  [ -n "${rank[$own]:-}" ] || continue
  while IFS=: read -r line folder; do
    if [ -n "${rank[$folder]:-}" ] && [ "${rank[$folder]}" -gt "${rank[$own]}" ]; then
      echo "$file:$line: incluye \"$folder/...\", una capa más arriba que $own"
      found=1
    fi
  done < <(grep -n -o '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]*/' "$file" | sed -E 's/^([0-9]+):.*"([a-z]*)\/$/\1:\2/')
done < <(git ls-files companydb src | grep -E '\.(cpp|h)$')
if [ "$found" -ne 0 ]; then
  echo "Hay includes que suben de capa (ver la tabla de capas en README.md)." >&2
  exit 1
fi
