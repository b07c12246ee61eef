#!/usr/bin/env bash
# Formats every C++ file of the project with the root .clang-format (run before committing).
# With --check it changes nothing and exits 1 when a file is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."
# Tracked files and new ones not yet added (a new file must be formatted before its first commit).
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run --Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
