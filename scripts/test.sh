#!/usr/bin/env bash
# Builds the programs and runs every test: the native tests (with kordava under the real
# xscreensaver daemon and on real Wayland compositors), the .deb, then the end-to-end tests of the
# real Kordava.scr under wine on a virtual screen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs="$(nproc)"
bash scripts/format.sh --check

cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"
# The model readers and picture decoding under libFuzzer, about 45 s each; KORDAVA_SKIP_FUZZ=1 leaves
# them out of a run by hand.
if [[ -z "${KORDAVA_SKIP_FUZZ:-}" ]]; then
  bash scripts/fuzz.sh
fi

# The optimised kordava in its package.
cmake --preset linux-package >/dev/null
cmake --build --preset linux-package -j "$jobs"
rm -f build/package/kordava_*.deb
(cd build/package && cpack -G DEB >/dev/null)
bash tests/linux/package.sh build/package/kordava_*_amd64.deb
# The optimised program, as the package installs it, under the daemon too.
bash tests/linux/e2e.sh build/package build/native/tests/kordava_test_window
# The same program on Wayland: sway and weston headless.
bash tests/wayland/e2e.sh build/package build/native/tests/kordava_test_pointer

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

source scripts/wine-env.sh
trap kordava_wine_stop EXIT
kordava_display
kordava_wine_prefix
kordava_wine_start
# A test whose process wine fails to start ends in no time with no output at all (seen once in
# many runs on a busy machine); it is run once more, and a real failure fails twice.
ctest --preset windows --repeat until-pass:2
