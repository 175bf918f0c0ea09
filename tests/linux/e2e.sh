#!/usr/bin/env bash
# kordava end to end on a private virtual screen: installed under a scratch prefix, run by the
# real xscreensaver daemon as an unprivileged user (the daemon runs no saver as root), then on a
# window made for the test. Usage: e2e.sh BUILD_DIR TEST_WINDOW_PROGRAM
set -euo pipefail
build="$1"
test_window="$2"
work="$(mktemp -d /tmp/kordava-e2e.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [[ -f $work/home/xss.log ]] && tail -20 "$work/home/xss.log" >&2; exit 1; }

chmod 755 "$work"
cmake --install "$build" --prefix "$work/usr" >/dev/null
program="$work/usr/libexec/xscreensaver/kordava"
[[ -x $program ]] || fail "cmake --install put no program at $program"

# A display number the server picks itself, so parallel runs never meet.
exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
pids+=($!)
read -r -t 10 number <&3 || fail "Xvfb did not start"
export DISPLAY=":$number"

# The middle of the picture holds the model; its corners are the black background.
mean() { convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:; }
centre_drawn() { awk -v m="$(mean "$1" "$2")" 'BEGIN { exit !(m > 0.05) }'; }
is_black() { awk -v m="$(mean "$1" "$2")" 'BEGIN { exit !(m < 0.01) }'; }
ends_on_sigterm() {  # PID STDERR_FILE WHAT: SIGTERM ends it within 1 s with code 0
  kill -TERM "$1"
  wait_gone "$1" 1 || fail "kordava still runs 1 s after SIGTERM ($3)"
  local code=0
  wait "$1" || code=$?
  ((code == 0)) || { cat "$2" >&2; fail "kordava ended with code $code after SIGTERM ($3)"; }
}
ends_quietly() {  # PID STDERR_FILE SECONDS WHAT: it ends by itself within SECONDS, code 0, silent
  wait_gone "$1" "$3" || fail "kordava still runs $3 s after its window went ($4)"
  local code=0
  wait "$1" || code=$?
  ((code == 0)) || { cat "$2" >&2; fail "kordava ended with code $code when its window went ($4)"; }
  [[ ! -s $2 ]] || { cat "$2" >&2; fail "kordava complained when its window went ($4)"; }
}
wait_gone() {  # PID SECONDS; says how long it took
  for ((i = 0; i < $2 * 10; i++)); do
    # A zombie has ended; only its parent has not yet collected it.
    if ! kill -0 "$1" 2>/dev/null || [[ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" == Z ]]; then
      echo "   ended within $(((i + 1) * 100)) ms"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

echo "== the daemon runs kordava and ends it"
mkdir -p "$work/home"
# The user's first ~/.xscreensaver, as the package's helper makes it (the system's list with
# Kordava first), with the daemon told to blank at once with that first entry.
HOME="$work/home" "$work/usr/bin/kordava-add-to-xscreensaver" "$program" >/dev/null
cat >> "$work/home/.xscreensaver" <<XSS
timeout: 0:01:00
cycle: 0:00:00
lock: False
mode: one
selected: 0
splash: False
fade: False
unfade: False
dpmsEnabled: False
XSS
chown -R 65534:65534 "$work/home"
as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups env -i HOME="$work/home"
         DISPLAY="$DISPLAY" PATH=/usr/bin:/bin)
"${as_user[@]}" xscreensaver --no-splash --log "$work/home/xss.log" &
pids+=($!)
# The daemon may answer before it takes commands (on a busy machine it has refused the first
# -activate, and under a heavy load has started no hack within 20 s), so the command is given
# again until the hack runs, for up to a minute.
hack=""
for ((try = 0; try < 120 && ${#hack} == 0; try++)); do
  "${as_user[@]}" xscreensaver-command -activate >/dev/null 2>&1 || true
  for ((i = 0; i < 5; i++)); do
    hack="$(pgrep -u 65534 -f "^$program" | head -1 || true)"
    [[ -n $hack ]] && break
    sleep 0.1
  done
done
[[ -n $hack ]] || fail "the daemon started no kordava"
tr '\0' '\n' < "/proc/$hack/environ" | grep -q '^XSCREENSAVER_WINDOW=' ||
  fail "kordava got no XSCREENSAVER_WINDOW"
sleep 3
import -window root "$work/daemon.png"
centre_drawn "$work/daemon.png" 300x300+362+234 || fail "no model in the middle of the screen"
is_black "$work/daemon.png" 150x150+0+0 && is_black "$work/daemon.png" 150x150+874+618 ||
  fail "the screen around the model is not black"
"${as_user[@]}" xscreensaver-command -deactivate >/dev/null
# From the moment the daemon says it ends the hack, which on a busy machine may take it a while.
for ((i = 0; i < 100; i++)); do
  grep -q "killing pid $hack" "$work/home/xss.log" && break
  sleep 0.1
done
grep -q "killing pid $hack" "$work/home/xss.log" || fail "the daemon did not end kordava"
wait_gone "$hack" 2 || fail "kordava still runs 2 s after the daemon ended it"
"${as_user[@]}" xscreensaver-command -exit >/dev/null 2>&1 || true
if grep -E "Sanitizer|runtime error|kordava: " "$work/home/xss.log"; then
  fail "kordava complained under the daemon"
fi
[[ -n ${KORDAVA_SCREENSHOTS:-} ]] && cp "$work/daemon.png" "$KORDAVA_SCREENSHOTS/daemon.png"

echo "== kordava --window-id draws in the given window and ends on SIGTERM with code 0"
coproc WINDOW { exec "$test_window"; }
pids+=($WINDOW_PID)
read -r -t 10 window <&"${WINDOW[0]}" || fail "no test window"
"$program" --window-id "$window" --unknown-flag 2> "$work/run.err" &
run=$!
sleep 3
import -window "$window" "$work/window.png"
centre_drawn "$work/window.png" 120x120+140+90 || fail "no model in the middle of the window"
is_black "$work/window.png" 40x40+0+0 || fail "the window's corner is not black"
ends_on_sigterm "$run" "$work/run.err" "on a given window"
grep -q 'unknown option "--unknown-flag"' "$work/run.err" || fail "no warning of the unknown flag"
if grep -vq 'unknown option' "$work/run.err"; then cat "$work/run.err" >&2; fail "stderr: above"; fi
[[ -n ${KORDAVA_SCREENSHOTS:-} ]] && cp "$work/window.png" "$KORDAVA_SCREENSHOTS/window.png"

echo "== the window going away ends kordava"
"$program" --window-id "$window" 2> "$work/gone.err" &
run=$!
sleep 2
kill "$WINDOW_PID"
ends_quietly "$run" "$work/gone.err" 2 "while it drew"

echo "== a FIFO as the texture or the model neither hangs kordava nor keeps SIGTERM from ending it"
mkfifo "$work/fifo"
for what in texture model; do
  "$program" --window --"$what" "$work/fifo" 2> "$work/fifo.err" &
  run=$!
  sleep 2
  kill -0 "$run" 2>/dev/null || { cat "$work/fifo.err" >&2; fail "kordava ended by itself with a FIFO as the $what"; }
  ends_on_sigterm "$run" "$work/fifo.err" "a FIFO as the $what"
  grep -q "nenalezen" "$work/fifo.err" || fail "no word that the $what was not found"
done

echo "== a model that gives nothing says why on stderr, with its name"
printf '{"asset": {"version": "2.0"}, "nodes": [{"mesh": 0}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 7}}]}]}' > "$work/bad.gltf"
"$program" --window --model "$work/bad.gltf" 2> "$work/bad.err" &
run=$!
sleep 2
ends_on_sigterm "$run" "$work/bad.err" "a model that gives nothing"
grep -qxF "kordava: $work/bad.gltf: accessor 7 does not exist" "$work/bad.err" ||
  { cat "$work/bad.err" >&2; fail "no reason given for the model that gives nothing"; }

echo "== SIGTERM ends kordava at once while it waits between slow frames"
"$program" --window --delay 5000000 2> "$work/slow.err" &
run=$!
sleep 2
ends_on_sigterm "$run" "$work/slow.err" "between slow frames"

echo "== the window going away while the model loads ends kordava quietly"
# Two million triangles at the origin: a load long enough for the window to go meanwhile.
{ head -c 80 /dev/zero; printf '\x80\x84\x1e\x00'; head -c 100000000 /dev/zero; } > "$work/big.stl"
coproc LOADING { exec "$test_window"; }
pids+=($LOADING_PID)
read -r window <&"${LOADING[0]}" || fail "no test window"
"$program" --window-id "$window" --model "$work/big.stl" 2> "$work/lost.err" &
run=$!
sleep 0.3
kill "$LOADING_PID"
ends_quietly "$run" "$work/lost.err" 20 "during the load"
rm -f "$work/big.stl"

echo "== a window id that names no window is reported"
code=0
"$program" --window-id 0x7ffffff 2> "$work/none.err" || code=$?
((code == 1)) && grep -q "no window" "$work/none.err" || fail "no clear report of a missing window"
echo "PASS"
