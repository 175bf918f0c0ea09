#!/usr/bin/env bash
# The saver on two monitors: a virtual screen of its own with two Xinerama screens (1024 x 768
# primary and 1600 x 1200; Xvfb puts both at 0,0, so the virtual screen is 1600 x 1200), a copy
# of the session's wine prefix with a wineserver of its own, and the end-to-end test of the
# saver window over the virtual screen run there.
# Needs KORDAVA_E2E (the test program) and KORDAVA_SCR; WINEPREFIX from scripts/wine-env.sh.
set -euo pipefail
template="${WINEPREFIX:?no wine prefix to copy}"
work="$(mktemp -d)"
xvfb=""
cleanup() {
  WINEPREFIX="$work/prefix" wineserver -k >/dev/null 2>&1 || true
  if [[ -n "$xvfb" ]]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

for number in $(seq 121 150); do
  [[ -e "/tmp/.X11-unix/X$number" || -e "/tmp/.X$number-lock" ]] && continue
  Xvfb ":$number" +xinerama -extension RANDR -screen 0 1024x768x24 -screen 1 1600x1200x24 \
    -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=":$number"
  break
done
[[ -n "$xvfb" ]] || { echo "no free display number" >&2; exit 1; }
for _ in $(seq 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done

cp -a "$template" "$work/prefix"
export WINEPREFIX="$work/prefix"
wineserver -p
KORDAVA_MONITORS=2 wine "$KORDAVA_E2E" --gtest_filter=Desktop.TheSaverWindowCoversTheVirtualScreen \
  --gtest_brief=1
