# Sourced by run.sh and test.sh: a wine prefix made for Kordava and a virtual screen when there
# is no display. Sets WINEPREFIX, DISPLAY and the quiet wine environment; `kordava_wine_stop`
# ends what was started here.

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${KORDAVA_WINEPREFIX:-$root/build/wineprefix}"

kordava_started_xvfb=""

kordava_wine_prefix() {
  if [[ ! -f "$WINEPREFIX/.kordava-ready" ]]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    wine wineboot -i >/dev/null 2>&1
    wineserver -w
    # Debian's wine does not find the fonts-wine files by itself. Its Tahoma draws some Czech
    # letters wrongly at small sizes; without it message boxes fall back to DejaVu Sans.
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    rm -f "$WINEPREFIX"/drive_c/windows/Fonts/tahoma*.ttf
    # Without a window manager every hide or close stalls; unmanaged windows close at once.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.kordava-ready"
  fi
}

kordava_display() {
  if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then return; fi
  local number
  for number in $(seq 91 120); do
    [[ -e "/tmp/.X11-unix/X$number" || -e "/tmp/.X$number-lock" ]] && continue
    Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    kordava_started_xvfb=$!
    export DISPLAY=":$number"
    for _ in $(seq 100); do
      xdpyinfo >/dev/null 2>&1 && return
      sleep 0.1
    done
    echo "the virtual screen :$number did not start" >&2
    exit 1
  done
  echo "no free display number for a virtual screen" >&2
  exit 1
}

# Keeps one wineserver and wine's own background programs running for the session; they are
# started with their output closed, so a test runner reading a program's output is not held up.
kordava_wine_start() {
  wineserver -p 2>/dev/null || true  # already running for this prefix
  wine cmd /c exit >/dev/null 2>&1 </dev/null
}

kordava_wine_stop() {
  wineserver -k >/dev/null 2>&1 || true
  if [[ -n "$kordava_started_xvfb" ]]; then
    kill "$kordava_started_xvfb" 2>/dev/null || true
    wait "$kordava_started_xvfb" 2>/dev/null || true
  fi
}
