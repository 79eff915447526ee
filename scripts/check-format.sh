#!/usr/bin/env bash
# The house style: every C++ file as clang-format lays it out (.clang-format at the root;
# client/platform keeps raylib's style in a file of its own).
#
#   scripts/check-format.sh         # lists the files that differ, exits 1 if any does
#   scripts/check-format.sh --fix   # formats them in place
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find common client server tools tests bench fuzz -name '*.cpp' -o -name '*.h')
fi
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/dev/null; then
  echo "not in the house style (scripts/check-format.sh --fix formats them):" >&2
  for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "  $f" >&2
  done
  exit 1
fi
