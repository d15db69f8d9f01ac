#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CI for Windows, on this Debian machine: murlind.exe, murlind-cli.exe and the
# installer built with mingw-w64 against a static Qt (built once into a cache
# by scripts/build-qt-mingw.sh), the core's and the cli's tests run under
# Wine, the window started under Wine on Xvfb with a phrase typed and its
# bytes checked, the installer run silently and uninstalled.
# Usage: scripts/ci-windows.sh [build folder, default build-windows]
# The artefacts are left in <build folder>/artifacts.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build-windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)
artifacts=$build/artifacts
# Wine keeps its own Windows in this prefix, made afresh on a fresh machine.
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

step() { echo "== $*"; }
timed() {
  local what=$1 start=$SECONDS
  shift
  "$@"
  echo "-- $what: $((SECONDS - start)) s"
}

install_packages() { "$here/install-packages.sh" "$@"; }

# An X server of our own, with a window manager and the Russian layout, so
# that xdotool can type Cyrillic into the Wine window.
start_screen() {
  local fd_file
  fd_file=$(mktemp)
  # -noreset: otherwise the server resets when its last client leaves (a
  # setxkbmap done before openbox connects), dropping the layout and
  # refusing a client that connects meanwhile.
  Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [[ -s "$fd_file" ]] && break; sleep 0.1; done
  export DISPLAY=:$(head -n1 "$fd_file")
  rm -f "$fd_file"
  openbox >/dev/null 2>&1 &
  openbox_pid=$!
  setxkbmap -layout ru
}

stop_screen() {
  wineserver -k 2>/dev/null || true
  [[ -z "${openbox_pid:-}" ]] || kill "$openbox_pid" 2>/dev/null || true
  [[ -z "${xvfb_pid:-}" ]] || kill "$xvfb_pid" 2>/dev/null || true
  openbox_pid= xvfb_pid=
}

# The window of `title`, waited for up to a minute. Qt may make a window
# anew while it starts, so the one asked for is the one there a second after
# it first showed.
window_of() {
  local title=$1 id
  for _ in $(seq 120); do
    id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | tail -n1) || true
    if [[ -n "$id" ]]; then
      sleep 1
      id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | tail -n1) || true
      [[ -n "$id" ]] && { echo "$id"; return 0; }
    fi
    sleep 0.5
  done
  echo "no window called $title appeared" >&2
  return 1
}

# `file` holds exactly the bytes of `expected` (printf escapes), waited for up to 10 s.
expect_bytes() {
  local file=$1 expected=$2
  for _ in $(seq 40); do
    cmp -s "$file" <(printf "$expected") && return 0
    sleep 0.25
  done
  echo "$file does not hold the expected bytes:" >&2
  od -c "$file" >&2 || true
  return 1
}

# Typed into the edit box of the window of `title`: the phrase is echoed,
# learned and appended as Windows-1251 with CR LF.
type_phrase() {
  local title=$1 phrase=$2 window
  window=$(window_of "$title")
  # The Russian map is set again right before typing: with any other map
  # xdotool types every Cyrillic letter through one borrowed key, and Wine
  # reads them all as the last.
  setxkbmap -layout ru
  xdotool windowactivate --sync "$window"
  sleep 0.5
  xdotool type --delay 30 "$phrase"
  xdotool key Return
}

close_window() {
  local title=$1 window
  window=$(window_of "$title")
  xdotool windowactivate --sync "$window" key alt+F4
  for _ in $(seq 40); do
    xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 || return 0
    sleep 0.25
  done
  echo "the window did not close" >&2
  return 1
}

# "Привет, мир" in Windows-1251, and "Ёжик в тумане".
readonly kPhrase1="Привет, мир" kBytes1='\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0\r\n'
readonly kPhrase2="Ёжик в тумане" kBytes2='\xa8\xe6\xe8\xea \xe2 \xf2\xf3\xec\xe0\xed\xe5\r\n'

check_window() {
  local program=$1 folder
  folder=$(mktemp -d)
  : >"$folder/fraz.fra"
  (cd "$folder" && exec wine "$program") >/dev/null 2>&1 &
  type_phrase "Мурлинд" "$kPhrase1"
  expect_bytes "$folder/fraz.fra" "$kBytes1"
  echo "-- typed phrase appended as Windows-1251 with CR LF"
  close_window "Мурлинд"
  rm -rf "$folder"
}

# Installs for `mode` (AllUsers or CurrentUser), starts the program from its
# Start-menu entry, types `phrase` and expects the data folder's fraz.fra to
# hold `bytes` then; uninstalls and expects the phrases to stay.
check_installer() {
  local installer=$1 mode=$2 phrase=$3 bytes=$4 programs menu
  local drive=$WINEPREFIX/drive_c user
  user=$(id -un)
  local data=$drive/users/$user/AppData/Roaming/Murlind
  if [[ $mode == AllUsers ]]; then
    programs=$drive/"Program Files"/Murlind
    menu=$drive/ProgramData/Microsoft/Windows/"Start Menu"/Programs
  else
    programs=$drive/users/$user/AppData/Local/Programs/Murlind
    menu=$drive/users/$user/AppData/Roaming/Microsoft/Windows/"Start Menu"/Programs
  fi
  wine "$installer" /S "/$mode"
  [[ -f "$programs/murlind.exe" && -f "$programs/murlind-cli.exe" ]] ||
    { echo "the installer did not install the programs in $programs" >&2; return 1; }
  [[ -f "$menu/Мурлинд.lnk" ]] || { echo "no Start-menu entry in $menu" >&2; return 1; }
  # Started from the Start menu: in the user's data folder, made when missing.
  wine start /unix "$menu/Мурлинд.lnk"
  window_of "Мурлинд" >/dev/null
  [[ -f "$data/fraz.fra" ]] || { echo "the shortcut did not start in $data" >&2; return 1; }
  type_phrase "Мурлинд" "$phrase"
  expect_bytes "$data/fraz.fra" "$bytes"
  close_window "Мурлинд"
  wine "$programs/Uninstall.exe" /S "/$mode"
  for _ in $(seq 40); do [[ -e "$programs/murlind.exe" ]] || break; sleep 0.25; done
  [[ ! -e "$programs" ]] || { echo "uninstalling left $programs" >&2; return 1; }
  [[ ! -e "$menu/Мурлинд.lnk" ]] || { echo "uninstalling left the Start-menu entry" >&2; return 1; }
  # The user's vocabulary stays.
  expect_bytes "$data/fraz.fra" "$bytes"
  echo "-- $mode: installed, started from its shortcut, uninstalled; the phrases stayed"
}

cleanup() {
  stop_screen
  [[ -z "${shm_temp:-}" ]] || rm -rf "$shm_temp"
}
trap cleanup EXIT

step "packages"
install_packages wine wine64 nsis xvfb xauth xdotool openbox x11-xkb-utils binutils-mingw-w64-x86-64

step "Qt and GoogleTest for mingw (cached)"
start=$SECONDS
prefix=$(scripts/build-qt-mingw.sh | tail -n1)
echo "-- Qt for mingw: $((SECONDS - start)) s"

step "host picture renderer"
timed "renderer" bash -c "cmake -S packaging/windows/svg-render -B '$build/svg-render' -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null &&
  cmake --build '$build/svg-render' --parallel"

step "murlind.exe, murlind-cli.exe and the tests"
cmake -S . -B "$build/project" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DMURLIND_SVG_RENDER="$build/svg-render/murlind-svg-render" \
  -DCMAKE_CROSSCOMPILING_EMULATOR=wine
timed "project build" cmake --build "$build/project" --parallel "${MURLIND_JOBS:-4}"
out=$build/project
for exe in murlind.exe murlind-cli.exe; do
  x86_64-w64-mingw32-strip "$out/$exe"
  # Linked statically: nothing but Windows' own DLLs may be imported.
  if x86_64-w64-mingw32-objdump -p "$out/$exe" | grep -i "DLL Name" | grep -iE "libgcc|libstdc|libwinpthread|qt6"; then
    echo "$exe needs DLLs that Windows does not have" >&2
    exit 1
  fi
done
headers=$(x86_64-w64-mingw32-objdump -p "$out/murlind.exe")
[[ "$headers" == *"(Windows GUI)"* ]] ||
  { echo "murlind.exe is not a window program (it would open a console)" >&2; exit 1; }
ls -l "$out/murlind.exe" "$out/murlind-cli.exe"

step "tests under Wine"
wineboot --init >/dev/null 2>&1 || true
# The tests sync the phrase file at every learn, as the program does; on
# Linux they run on /dev/shm, where a sync is cheap, and so they do here:
# Wine's temporary folder is a folder there.
wine_temp=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Temp
shm_temp=$(mktemp -d /dev/shm/murlind-wine-temp.XXXXXX)
rm -rf "$wine_temp"
ln -s "$shm_temp" "$wine_temp"
timed "core tests" wine "$out/core_tests.exe" --gtest_brief=1
(cd "$out" && timed "cli tests" wine "$out/cli_tests.exe" --gtest_brief=1)

step "the window under Wine"
# The tests' Wine runs without a screen; the window's must start afresh on ours.
wineserver -k 2>/dev/null || true
wineserver -w
start_screen
check_window "$out/murlind.exe"

step "installer"
timed "installer" cmake --build "$out" --target installer
installer=$(ls "$out"/murlind-*-win64.exe)
ls -l "$installer"
rm -rf "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Murlind"
check_installer "$installer" AllUsers "$kPhrase2" "$kBytes2"
# A second installation finds the phrases there and keeps them.
check_installer "$installer" CurrentUser "$kPhrase1" "$kBytes2$kBytes1"
stop_screen

mkdir -p "$artifacts"
cp "$out/murlind.exe" "$out/murlind-cli.exe" "$installer" "$artifacts/"
echo "Windows artefacts in $artifacts"
