#!/usr/bin/env bash
# The Windows packages end to end: `installer_test.sh STEP` runs one user path in a fresh copy of
# the session's wine prefix ($WINEPREFIX, made by scripts/wine-env.sh) with a wineserver of its
# own, and checks the result with kordava_installed_e2e and by comparing files.
#   install    silent install: files, uninstall entry, screen saver, the installed saver runs
#   again      install over an install whose saver runs and whose files are stale
#   uninstall  silent uninstall: everything goes but the settings
#   fail       an install that cannot write its folder fails and leaves nothing
#   zip        the zip holds the program, its folder and the two notes (no wine)
# Needs KORDAVA_BUILD (the windows build folder) and, for the wine steps, DISPLAY.
set -euo pipefail
step="$1"
build="$KORDAVA_BUILD"
package="$build/Kordava-1.00.0030-win64"
work="$(mktemp -d)"

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

if [[ "$step" == zip ]]; then
  trap 'rm -rf "$work"' EXIT
  cd "$work"
  cmake -E tar xf "$package.zip"
  expected=$'CTIMNE.txt\nKordava.scr\nKordava/model1.3ds\nKordava/textura1.jpg\nREADME.txt'
  [[ "$(find . -type f | sed 's|^\./||' | LC_ALL=C sort)" == "$expected" ]] ||
    fail "the zip holds: $(cmake -E tar tf "$package.zip" | tr '\n' ' ')"
  for file in Kordava.scr Kordava/model1.3ds Kordava/textura1.jpg; do
    cmp "$file" "$build/$file" || fail "$file in the zip is not the built one"
  done
  for note in CTIMNE.txt README.txt; do
    grep -q 'Kordava.scr' "$note" && grep -q $'\r$' "$note" || fail "$note"
  done
  exit 0
fi

template="${WINEPREFIX:?no wine prefix to copy}"
export WINEPREFIX="$work/prefix"
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
cp -a "$template" "$WINEPREFIX"
system32="$WINEPREFIX/drive_c/windows/system32"
installed='C:\windows\system32\Kordava.scr'
checks="$build/tests/installer/kordava_installed_e2e.exe"

# Installs silently and waits until every process of the prefix has ended.
install() {
  wine "$package.exe" /S && status=0 || status=$?
  wineserver -w
  return "$status"
}
check() {
  KORDAVA_SCR="$installed" wine "$checks" --gtest_filter="$1" --gtest_brief=1 ||
    fail "after '$step': $1"
}
same_files() {
  for file in Kordava.scr Kordava/model1.3ds Kordava/textura1.jpg; do
    cmp "$system32/$file" "$build/$file" || fail "$file is not the built one"
  done
}

case "$step" in
  install)
    install || fail "the silent install ended with $?"
    same_files
    check 'Installed.*:Scene.*'
    ;;
  again)
    install || fail "the first install ended with $?"
    # An older version's entry, a damaged file and a running saver: all replaced.
    wine reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kordava' \
      /v DisplayVersion /d 1.00.0029 /f >/dev/null
    printf 'old' >"$system32/Kordava/model1.3ds"
    wine "$installed" /s &
    saver=$!
    sleep 2
    kill -0 "$saver" 2>/dev/null || fail "the installed saver did not start"
    wine "$package.exe" /S || fail "the second install ended with $?"
    for _ in $(seq 50); do
      kill -0 "$saver" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$saver" 2>/dev/null && fail "the running saver was not ended"
    wineserver -w
    same_files
    check 'Installed.*'
    ;;
  uninstall)
    install || fail "the install ended with $?"
    wine reg add 'HKCU\Software\VB and VBA Program Settings\Kordava\Setup' /v RotaceX /d 25 /f >/dev/null
    wine reg add 'HKCU\Software\VB and VBA Program Settings\Kordava\Setup' /v Velikost /d 150 /f >/dev/null
    # The uninstaller starts a copy of itself and returns; the wineserver ends after the copy.
    wine 'C:\windows\system32\Kordava\remove.exe' /S || fail "the silent uninstall ended with $?"
    wineserver -w
    check 'Absent.*:Removed.*'
    ;;
  fail)
    # A file where the folder Kordava should go: the folder cannot be made.
    touch "$system32/Kordava"
    install && fail "the install succeeded though it could not write its folder"
    check 'Absent.*'
    ;;
  *) fail "no step '$step'" ;;
esac
