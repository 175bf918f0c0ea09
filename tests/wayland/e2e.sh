#!/usr/bin/env bash
# kordava end to end on real Wayland compositors, installed under a scratch prefix and run as an
# unprivileged user (sway refuses to run as root): on sway headless its pictures on outputs of
# different sizes (one made, one taken away while it runs), what ends it (a key, the pointer, a
# click, the stop signals, the compositor's end), swayidle and its own idle wait; then on weston
# headless the fullscreen path. Usage: e2e.sh BUILD_DIR TEST_POINTER_PROGRAM
set -euo pipefail
build="$1"
pointer_program="$2"
work="$(mktemp -d /tmp/kordava-wayland.XXXXXX)"
pids=()
cleanup() {
  {
    for pid in "${pids[@]}"; do kill "$pid" || true; done
    wait || true
  } 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; for log in "$work"/*.err; do [[ -s $log ]] && tail -5 "$log" >&2; done; exit 1; }

chmod 755 "$work"
cmake --install "$build" --prefix "$work/usr" >/dev/null
program="$work/usr/bin/kordava"
[[ -x $program ]] || fail "cmake --install put no program at $program"
# The unprivileged user may not reach into the build folder.
install -m 755 "$pointer_program" "$work/test_pointer"
pointer_program="$work/test_pointer"
mkdir -m 700 "$work/run" "$work/wrun"
mkdir "$work/home" "$work/shots"
user=(env -i HOME="$work/home" PATH=/usr/bin:/bin)
if ((EUID == 0)); then
  chown 65534:65534 "$work/run" "$work/wrun" "$work/home" "$work/shots"
  user=(setpriv --reuid=65534 --regid=65534 --clear-groups "${user[@]}")
fi
# Each compositor has a runtime folder of its own.
as_user=("${user[@]}" XDG_RUNTIME_DIR="$work/run")
weston_as=("${user[@]}" XDG_RUNTIME_DIR="$work/wrun")

# Pictures: the corners of the output black, its middle coloured, and the model's bounding box
# (below the frames-per-second figure) inside the output and about its centre.
stat_of() { convert "$1" -alpha off -crop "$2" +repage -colorspace Gray -format "%[fx:$3]" info:; }
is_black() { awk -v m="$(stat_of "$1" "$2" mean)" 'BEGIN { exit !(m < 0.01) }'; }
# The textured model, not a plain background: the middle of the picture varies.
centre_drawn() {  # SHOT WIDTH HEIGHT
  local box=$(($3 / 3))
  awk -v s="$(stat_of "$1" "${box}x${box}+$((($2 - box) / 2))+$((($3 - box) / 2))" \
               standard_deviation)" 'BEGIN { exit !(s > 0.04) }'
}
whole_and_centred() {  # SHOT WIDTH HEIGHT
  local shot="$1" w="$2" h="$3" c=100
  centre_drawn "$shot" "$w" "$h" || fail "$shot: no model in the middle"
  # The top left corner below the frames-per-second figure.
  for corner in "${c}x${c}+0+50" "${c}x${c}+$((w - c))+0" "${c}x${c}+0+$((h - c))" \
                "${c}x${c}+$((w - c))+$((h - c))"; do
    is_black "$shot" "$corner" || fail "$shot: the corner $corner is not black"
  done
  local geometry
  geometry="$(convert "$shot" -alpha off -crop "${w}x$((h - 40))+0+40" +repage -fuzz 4% \
                -trim -format '%w %h %X %Y' info:)"
  read -r bw bh bx by <<<"${geometry//+/}"
  ((bx > 0 && by > 0 && bx + bw < w && by + bh < h - 40)) ||
    fail "$shot: the model ($geometry) is not whole inside the output"
  local dx=$((bx + bw / 2 - w / 2)) dy=$((by + 40 + bh / 2 - h / 2))
  ((dx * dx < (w / 10) ** 2 && dy * dy < (h / 10) ** 2)) ||
    fail "$shot: the model ($geometry) is not centred"
}
shoot() {  # OUTPUT NAME: a screenshot of one output
  "${as_user[@]}" WAYLAND_DISPLAY="$display" grim -o "$1" "$work/shots/$2.png" ||
    fail "grim could not take $1"
  echo "$work/shots/$2.png"
}
wait_drawn() {  # OUTPUT WIDTH HEIGHT: until the model shows, up to 15 s
  for ((i = 0; i < 75; i++)); do
    centre_drawn "$(shoot "$1" probe)" "$2" "$3" && return 0
    sleep 0.2
  done
  fail "no model on $1 after 15 s"
}
gone_within() {  # PID MILLISECONDS
  local start=$EPOCHREALTIME
  while kill -0 "$1" 2>/dev/null && [[ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" != Z ]]; do
    local now=$EPOCHREALTIME
    (((${now/./} - ${start/./}) / 1000 > $2)) && return 1
    sleep 0.02
  done
  local now=$EPOCHREALTIME
  echo "   ended within $(((${now/./} - ${start/./}) / 1000)) ms"
}
reap() { code=0; wait "$1" || code=$?; }  # its exit code in $code
clean_stderr() {  # FILE: nothing but what the test expects
  if grep -E "Sanitizer|runtime error|core dumped|kordava: " "$1"; then fail "kordava said the above"; fi
}
saver() {  # ARGS...: starts kordava on sway's display; its pid in $run
  "${as_user[@]}" WAYLAND_DISPLAY="$display" "$program" "$@" 2>"$work/saver.err" &
  run=$!
  pids+=("$run")
}
# The headless seat has a keyboard only while wtype's virtual one exists: it waits a moment for
# the saver to see the keyboard, then types; the time to the saver's end counts from the key.
type_key() { "${as_user[@]}" WAYLAND_DISPLAY="$display" wtype -s 300 "$1"; }
# Moves the pointer over the layout of the three outputs (2592 x 800 once all are there).
pointer() { "${as_user[@]}" WAYLAND_DISPLAY="$display" "$pointer_program" 2592 800 wait "$@"; }
keep() { [[ -n ${KORDAVA_SCREENSHOTS:-} ]] && cp "$1" "$KORDAVA_SCREENSHOTS/$2" || true; }

echo "== sway headless with two outputs of different sizes, the second at scale 2"
printf 'output HEADLESS-1 resolution 1280x800 position 0 0\n' > "$work/sway.conf"
chmod 644 "$work/sway.conf"
"${as_user[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$work/sway.conf" > "$work/sway.log" 2>&1 &
sway_pid=$!
pids+=("$sway_pid")
for ((i = 0; i < 100; i++)); do
  socket="$(ls "$work/run" | grep -E '^wayland-[0-9]+$' | head -1 || true)"
  ipc="$(ls "$work/run" | grep '^sway-ipc' | head -1 || true)"
  [[ -n $socket && -n $ipc ]] && break
  sleep 0.1
done
[[ -n $socket && -n $ipc ]] || { tail "$work/sway.log" >&2; fail "sway did not start"; }
display="$socket"
swaymsg() { "${as_user[@]}" SWAYSOCK="$work/run/$ipc" swaymsg "$@" >/dev/null; }
swaymsg create_output
swaymsg output HEADLESS-2 resolution 1024x768 position 1280 0 scale 2

echo "== kordava, chosen by WAYLAND_DISPLAY alone, covers each output with the model whole and centred"
saver --fps
wait_drawn HEADLESS-1 1280 800
sleep 1
first="$(shoot HEADLESS-1 first)"
second="$(shoot HEADLESS-2 second)"
whole_and_centred "$first" 1280 800
whole_and_centred "$second" 1024 768
stat_of "$first" 120x30+0+0 "mean" | awk '{ exit !($1 > 0.02) }' || fail "no frame rate on the first output"
is_black "$second" 120x30+0+0 || fail "a frame rate on the second output"
keep "$first" wayland-first.png
keep "$second" wayland-second.png

echo "== an output made while it runs is covered"
swaymsg create_output
swaymsg output HEADLESS-3 resolution 800x600 position 1792 0
wait_drawn HEADLESS-3 800 600
third="$(shoot HEADLESS-3 third)"
whole_and_centred "$third" 800 600
keep "$third" wayland-third.png

echo "== an output that goes loses its surface, and is covered again when it comes back"
swaymsg output HEADLESS-3 disable
sleep 0.5
kill -0 "$run" 2>/dev/null || fail "kordava ended when an output went"
whole_and_centred "$(shoot HEADLESS-1 still)" 1280 800
swaymsg output HEADLESS-3 enable
wait_drawn HEADLESS-3 800 600

echo "== a key ends it within 0.5 s with code 0, leaving nothing on the screen"
type_key a
gone_within "$run" 500 || fail "kordava still runs 0.5 s after a key"
reap "$run"
((code == 0)) || fail "kordava ended with code $code after a key"
clean_stderr "$work/saver.err"
after="$(shoot HEADLESS-1 after)"
awk -v s="$(stat_of "$after" 400x400+440+200 standard_deviation)" 'BEGIN { exit !(s < 0.01) }' ||
  fail "something of the saver is left on the screen"
keep "$after" wayland-after.png

for signal in TERM INT; do
  echo "== SIG$signal ends it within 0.5 s with code 0"
  saver --wayland
  wait_drawn HEADLESS-2 1024 768
  kill -"$signal" "$run"
  gone_within "$run" 500 || fail "kordava still runs 0.5 s after SIG$signal"
  reap "$run"
  ((code == 0)) || fail "kordava ended with code $code after SIG$signal"
  clean_stderr "$work/saver.err"
done

echo "== the pointer: a jitter of two pixels leaves it, a real move ends it, and so does a click"
pointer 640,400
saver --wayland
wait_drawn HEADLESS-1 1280 800
pointer 640,400 641,401 642,400 640,402 641,400 642,402 641,401 640,400 642,401 641,402 640,401
sleep 0.5
kill -0 "$run" 2>/dev/null || fail "a pointer that moved two pixels ended the saver"
pointer $(for ((x = 640; x <= 880; x += 20)); do echo "$x,400"; done)
gone_within "$run" 500 || fail "kordava still runs 0.5 s after the pointer moved"
reap "$run"
((code == 0)) || fail "kordava ended with code $code after the pointer moved"
saver --wayland
wait_drawn HEADLESS-1 1280 800
pointer 880,400 click
gone_within "$run" 500 || fail "kordava still runs 0.5 s after a click"
reap "$run"
((code == 0)) || fail "kordava ended with code $code after a click"
clean_stderr "$work/saver.err"

echo "== swayidle starts it after a second without input"
"${as_user[@]}" WAYLAND_DISPLAY="$display" swayidle -w timeout 1 "'$program' --wayland" \
  > "$work/swayidle.log" 2>&1 &
idle=$!
pids+=("$idle")
wait_drawn HEADLESS-1 1280 800
pgrep -P "$idle" > /dev/null || pgrep -f "^$program --wayland" > /dev/null ||
  fail "the model shows, but swayidle started no kordava"
type_key b
for ((i = 0; i < 25; i++)); do
  pgrep -f "^$program --wayland" > /dev/null || break
  sleep 0.1
done
pgrep -f "^$program --wayland" > /dev/null && fail "the saver swayidle started did not end on a key"
kill "$idle"
wait "$idle" 2>/dev/null || true

echo "== kordava --idle 1 shows the saver when idle, and again after the user ended it"
saver --idle 1 --zoom 80
waiter=$run
child() { pgrep -P "$waiter" || true; }
shown=""
for ((i = 0; i < 50 && ${#shown} == 0; i++)); do sleep 0.1; shown="$(child)"; done
[[ -n $shown ]] || fail "kordava --idle 1 showed no saver after 5 s"
wait_drawn HEADLESS-1 1280 800
type_key c
gone_within "$shown" 1000 || fail "the saver --idle started did not end on a key"
again=""
for ((i = 0; i < 50 && ${#again} == 0; i++)); do sleep 0.1; again="$(child)"; done
[[ -n $again && $again != "$shown" ]] || fail "kordava --idle showed no saver the second time"
kill -TERM "$waiter"
gone_within "$waiter" 1000 || fail "kordava --idle still runs 1 s after SIGTERM"
reap "$waiter"
((code == 0)) || fail "kordava --idle ended with code $code after SIGTERM"
kill -0 "$again" 2>/dev/null && fail "the saver outlived its waiter"

echo "== the compositor's end ends it with code 1 and a message"
saver
wait_drawn HEADLESS-1 1280 800
kill -KILL "$sway_pid"
wait "$sway_pid" 2>/dev/null || true
gone_within "$run" 2000 || fail "kordava still runs 2 s after the compositor went"
reap "$run"
((code == 1)) || fail "kordava ended with code $code when the compositor went"
grep -q "connection to the Wayland compositor was lost" "$work/saver.err" ||
  fail "no clear message when the compositor went"
if grep -E "Sanitizer|core dumped|Segmentation" "$work/saver.err"; then fail "kordava crashed"; fi

echo "== weston headless (no layer shell): a fullscreen window that draws and ends on SIGTERM"
"${weston_as[@]}" weston --backend=headless-backend.so --use-pixman --debug --width=1024 \
  --height=768 --socket=kordava-weston --idle-time=0 > "$work/weston.log" 2>&1 &
pids+=($!)
for ((i = 0; i < 100; i++)); do [[ -S $work/wrun/kordava-weston ]] && break; sleep 0.1; done
[[ -S $work/wrun/kordava-weston ]] || fail "weston did not start"
"${weston_as[@]}" WAYLAND_DISPLAY=kordava-weston "$program" --wayland 2>"$work/weston-saver.err" &
run=$!
pids+=("$run")
drawn=""
for ((i = 0; i < 30 && ${#drawn} == 0; i++)); do
  sleep 0.5
  rm -f "$work/shots"/wayland-screenshot-*.png
  (cd "$work/shots" && "${weston_as[@]}" WAYLAND_DISPLAY=kordava-weston weston-screenshooter) ||
    fail "weston-screenshooter failed"
  shot="$(ls "$work/shots"/wayland-screenshot-*.png | head -1)"
  centre_drawn "$shot" 1024 768 && drawn=1
done
[[ -n $drawn ]] || fail "no model in weston's fullscreen window"
whole_and_centred "$shot" 1024 768
keep "$shot" wayland-weston.png
kill -TERM "$run"
gone_within "$run" 500 || fail "kordava on weston still runs 0.5 s after SIGTERM"
reap "$run"
((code == 0)) || fail "kordava on weston ended with code $code after SIGTERM"
clean_stderr "$work/weston-saver.err"

echo "== where the compositor tells no idle time, kordava --idle says so"
code=0
"${weston_as[@]}" WAYLAND_DISPLAY=kordava-weston "$program" --idle 1 2>"$work/idle.err" || code=$?
((code == 1)) && grep -q "tells no idle time" "$work/idle.err" ||
  fail "no clear report of a compositor without idle time (code $code)"
echo "PASS"
