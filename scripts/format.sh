#!/usr/bin/env bash
# Formats the C++ sources with the repository's .clang-format. With --check it changes nothing,
# lists the files that differ and fails when there are any, and refuses an include that climbs
# out of its folder: the test command runs it so.
set -euo pipefail
cd "$(dirname "$0")/.."
format=clang-format-14
# New files count too, so a check before the commit sees them.
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
if [[ "${1:-}" != --check ]]; then
  "$format" -i "${files[@]}"
  exit
fi
unformatted=()
for file in "${files[@]}"; do
  "$format" "$file" | cmp -s - "$file" || unformatted+=("$file")
done
# The folders of src/ form a line that the include paths enforce; a quoted "../" include is
# looked up beside the including file first and so would slip past it.
if climbing="$(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(.*/)?\.\.?/' "${files[@]}")"; then
  printf 'include outside the line of folders: %s\n' "$climbing" >&2
  echo 'write it from the folder of src/ it lives in ("engine/pictures/Picture.h")' >&2
  exit 1
fi
if ((${#unformatted[@]})); then
  printf 'not formatted: %s\n' "${unformatted[@]}" >&2
  echo "bash scripts/format.sh formats them" >&2
  exit 1
fi
