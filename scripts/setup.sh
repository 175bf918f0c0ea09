#!/usr/bin/env bash
# Installs what building and testing Kordava needs on Debian 12: the mingw-w64 cross compiler,
# wine with a virtual screen and driving tools, stb and nlohmann-json, NSIS for the installer, a
# Czech locale, and for kordava on Linux Xlib and GLX with the xscreensaver daemon its end-to-end
# test runs, and the Wayland client libraries and protocols with the compositors (sway, weston)
# and tools (grim, wtype, swayidle) of its Wayland test.
# Safe to run again.
set -euo pipefail

packages=(
  cmake ninja-build g++ libgtest-dev libgmock-dev googletest libbenchmark-dev
  g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
  wine wine64 xvfb xdotool x11-utils imagemagick icoutils fonts-wine locales libstb-dev
  libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
  clang-14 clang-format-14 libclang-rt-14-dev lib3ds-dev libassimp-dev nsis
  nlohmann-json3-dev libtinyobjloader-dev
  libx11-dev xscreensaver xscreensaver-gl
  libwayland-dev wayland-protocols sway grim wtype swayidle weston
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
    missing+=("$package")
done

locale_missing=""
locale -a 2>/dev/null | grep -qi '^cs_CZ\.utf-\?8$' || locale_missing=1
((${#missing[@]})) || [[ -n "$locale_missing" ]] || exit 0

# As root the packages are installed directly; otherwise through sudo, or the user is told the
# exact commands to run.
if ((EUID == 0)); then
  as_root() { "$@"; }
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  as_root() { sudo "$@"; }
else
  echo "Kordava needs what only an administrator can install. Please run:" >&2
  ((${#missing[@]})) &&
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  [[ -n "$locale_missing" ]] &&
    echo "  and enable cs_CZ.UTF-8 in /etc/locale.gen, then: sudo locale-gen" >&2
  exit 1
fi

if ((${#missing[@]})); then
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

if [[ -n "$locale_missing" ]]; then
  as_root sed -i 's/^# *cs_CZ.UTF-8 UTF-8/cs_CZ.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^cs_CZ.UTF-8 UTF-8' /etc/locale.gen ||
    as_root sh -c "echo 'cs_CZ.UTF-8 UTF-8' >> /etc/locale.gen"
  as_root locale-gen >/dev/null
fi
