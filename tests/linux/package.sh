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
# Nothing of another package's: no file under /etc, no xscreensaver files but the settings page.
if grep -E '^-.* \./(etc/|usr/share/xscreensaver/[^c])' <<<"$listing"; then
  fail "the package holds files that are not its own"
fi
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libgl1 libx11-6; do
  grep -qw "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
[[ "$(dpkg-deb -f "$deb" Enhances)" == xscreensaver ]] || fail "the package does not enhance xscreensaver"
# The optimised program starts and knows its flags.
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp"
"$tmp/usr/libexec/xscreensaver/kordava" --help | grep -q -- "--zoom N" || fail "the packaged program's --help"
echo "PASS"
