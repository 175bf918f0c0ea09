#!/usr/bin/env bash
# Builds Kordava.scr and runs it under wine, by default as the screen saver ("/s"); pass another
# switch ("/c", "/p") or none (""). Without a display it runs on a virtual screen, takes a
# screenshot after a few seconds and stops the saver with a key.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows

source scripts/wine-env.sh
headless=""
[[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1 || headless=1
trap kordava_wine_stop EXIT
kordava_display
kordava_wine_prefix
kordava_wine_start

switch="${1-/s}"
if [[ -z "$headless" ]]; then
  LANG=cs_CZ.UTF-8 wine build/windows/Kordava.scr $switch
  exit
fi

LANG=cs_CZ.UTF-8 wine build/windows/Kordava.scr $switch &
saver=$!
sleep "${KORDAVA_SHOT_AFTER:-6}"
shot="$PWD/build/screenshot.png"
import -window root "$shot"
echo "screenshot: $shot"
xdotool key --clearmodifiers a >/dev/null 2>&1 || true
for _ in $(seq 50); do
  kill -0 "$saver" 2>/dev/null || break
  sleep 0.1
done
kill "$saver" 2>/dev/null || true
wait "$saver" 2>/dev/null || true
