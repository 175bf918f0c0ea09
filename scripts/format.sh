#!/usr/bin/env bash
# Formats the C++ sources with the repository's .clang-format. With --check it changes nothing,
# lists the files that differ and fails when there are any, refuses an include that climbs out of
# its folder, a folder of src/ named after a platform, and a file that includes a platform's own
# headers without that platform at the end of its name: the test command runs it so.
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
# A file that serves one platform ends its name with it and sits beside the portable files of its
# folder: a platform's headers only in such files, and no folder named after a platform.
if platform_folders="$(git ls-files --cached --others --exclude-standard src | sed 's#/[^/]*$##' |
  sort -u | grep -i -E '/(win32|windows|posix|linux|x11|wayland|egl|glx)(/|$)')"; then
  printf 'folder named after a platform: %s\n' "$platform_folders" >&2
  echo 'put its files beside the portable ones, the platform at the end of their names' >&2
  exit 1
fi
# Each line: the endings a name may have, then the headers that need one of them. The window
# systems draw through their GL bindings, so X11 may include GLX's and Wayland EGL's.
platform_headers=(
  'Win32:(windows|windowsx|commctrl|commdlg|shellapi|shlobj|shlwapi|objbase|ole2|winreg|winuser|wingdi|dwmapi|mmsystem|psapi|uxtheme)\.h'
  'X11|Glx:X11/.*|GL/glx\.h'
  'Wayland:wayland-.*'
  'Egl|Wayland:EGL/.*'
)
mapfile -t sources < <(printf '%s\n' "${files[@]}" | grep '^src/')
misnamed=()
for rule in "${platform_headers[@]}"; do
  ends="${rule%%:*}"
  while IFS=: read -r file include; do
    name="$(basename "${file%.*}")"
    [[ "$name" =~ ($ends)$ ]] || misnamed+=("$file: $include needs a name ending in ${ends//|/ or }")
  done < <(grep -H -o -i -m1 -E "^[[:space:]]*#[[:space:]]*include[[:space:]]*<(${rule#*:})>" "${sources[@]}")
done
if ((${#misnamed[@]})); then
  printf "a platform's header in a file not named after it: %s\n" "${misnamed[@]}" >&2
  echo 'name the file after its platform ("HostWin32.cpp"), or move the call into such a file' >&2
  exit 1
fi
if ((${#unformatted[@]})); then
  printf 'not formatted: %s\n' "${unformatted[@]}" >&2
  echo "bash scripts/format.sh formats them" >&2
  exit 1
fi
