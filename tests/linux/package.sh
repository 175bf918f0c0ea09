#!/usr/bin/env bash
# The .deb holds the program, its settings page and its assets where XScreenSaver and the
# program look, and says what it needs. Usage: package.sh KORDAVA_DEB
set -euo pipefail
deb="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
[[ -f $deb ]] || fail "no package $deb"
listing="$(dpkg-deb -c "$deb" | awk '{print $1, $NF}')"
for entry in "-rwxr-xr-x ./usr/libexec/xscreensaver/kordava" \
             "-rw-r--r-- ./usr/share/xscreensaver/config/kordava.xml" \
             "-rw-r--r-- ./usr/share/kordava/model1.3ds" \
             "-rw-r--r-- ./usr/share/kordava/textura1.jpg" \
             "-rwxr-xr-x ./usr/bin/kordava-add-to-xscreensaver"; do
  grep -qxF -- "$entry" <<<"$listing" || fail "the package lacks $entry"
done
grep -qxF -- "./usr/bin/kordava -> ../libexec/xscreensaver/kordava" \
  <<<"$(dpkg-deb -c "$deb" | awk '$1 ~ /^l/ {print $(NF - 2), $(NF - 1), $NF}')" ||
  fail "the package puts no kordava on the PATH"
# Nothing of another package's: no file under /etc, no xscreensaver files but the settings page.
if grep -E '^-.* \./(etc/|usr/share/xscreensaver/[^c])' <<<"$listing"; then
  fail "the package holds files that are not its own"
fi
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libgl1 libx11-6 libegl1 libwayland-client0 libwayland-egl1; do
  grep -qw "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
[[ "$(dpkg-deb -f "$deb" Enhances)" == xscreensaver ]] || fail "the package does not enhance xscreensaver"
# The optimised program starts and knows its flags.
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp"
"$tmp/usr/bin/kordava" --help | grep -q -- "--zoom N" || fail "the packaged program's --help"

# The helper makes a user's first ~/.xscreensaver from the system's list, Kordava first, and adds
# Kordava to a file that lacks it, keeping the old one.
add="$tmp/usr/bin/kordava-add-to-xscreensaver"
mkdir "$tmp/home"
HOME="$tmp/home" "$add" | grep -q "^Made $tmp/home/.xscreensaver" || fail "the helper made no file"
made="$tmp/home/.xscreensaver"
[[ "$(grep -A1 '^programs:' "$made" | tail -1)" == '  GL: "Kordava" kordava --root \n\' ]] ||
  fail "Kordava is not first in the made file"
if [[ -r /etc/X11/app-defaults/XScreenSaver ]]; then
  (($(grep -c -- '--root' "$made") > 10)) || fail "the made file lacks the system's savers"
fi
HOME="$tmp/home" "$add" | grep -q "already" || fail "the helper added Kordava twice"
printf 'mode: one\nprograms:\t\\\n  maze --root \\n\n' > "$made"
HOME="$tmp/home" "$add" >/dev/null
grep -q 'maze' "$made.bak" && grep -q '"Kordava"' "$made" && grep -q 'maze' "$made" ||
  fail "the helper did not add Kordava to an existing list"
echo "PASS"
