#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under a virtual X server: a phrase typed into the edit box
# and sent with Enter, then the program killed with SIGKILL. The phrase must be
# in the phrase file, whole and on its own line, with nothing else added.
# With --renamed-folder the program starts in a folder named in Windows-1251
# (not valid UTF-8), which is renamed while the program runs: the phrase must
# land in the file of the renamed folder.
# Usage: killed_program_test.sh PATH_TO_MURLIND [--renamed-folder]. Exit 77 means skipped.
set -euo pipefail
program=$(realpath "$1")
renamed=${2:-}

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing"
    exit 77
  fi
done

top=$(mktemp -d /dev/shm/murlind-killed-XXXXXX)
xvfb_pid= program_pid=
# Nothing started here outlives the test, whichever step fails: a program
# left behind would keep CTest waiting for its output until the timeout.
clean_up() {
  [[ -z "$program_pid" ]] || kill -KILL "$program_pid" 2>/dev/null || true
  [[ -z "$xvfb_pid" ]] || { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
  rm -rf "$top"
}
trap clean_up EXIT
start="$top/start"
final="$start"
if [[ "$renamed" == --renamed-folder ]]; then
  start="$top/"$'\xcc\xf3\xf0\xeb\xe8\xed\xe4'   # "Мурлинд" in Windows-1251
  final="$top/"$'\xed\xee\xe2\xe0\xff'          # "новая"
fi
mkdir "$start"
printf 'old phrase\r\n' >"$start/fraz.fra"

# A server of its own, on a display it picks itself, so that tests running
# side by side never meet on one; -noreset keeps it as it is between clients.
mkfifo "$top/display"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$top/display" 2>"$top/xvfb.log" &
xvfb_pid=$!
if ! read -r -t 60 display_number <"$top/display"; then
  echo "Xvfb did not start:"
  cat "$top/xvfb.log"
  exit 1
fi
export DISPLAY=":$display_number"

cd "$start"
"$program" &
program_pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$program_pid" --name "." | head -n 1)
if [[ "$final" != "$start" ]]; then
  mv "$start" "$final"
  cd "$final"
fi
timeout 30 xdotool windowfocus --sync "$window"
sleep 0.5
xdotool type --delay 30 "cat sleeps"
xdotool key Return
# Kill it as soon as the exchange has touched the file (a slow start under
# a sanitizer or a busy machine must not turn into a lost keystroke).
for _ in $(seq 300); do
  [[ $(stat -c %s fraz.fra) -gt 12 ]] && break
  sleep 0.1
done
kill -KILL "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=
cd /

expected=$(printf 'old phrase\r\ncat sleeps\r\n' | od -An -c)
actual=$(od -An -c "$final/fraz.fra")
if [[ "$actual" != "$expected" ]]; then
  echo "the phrase file after the kill is not the old line and the new one:"
  echo "$actual"
  exit 1
fi
[[ ! -e "$start/fraz.fra" || "$start" == "$final" ]] || { echo "a phrase file appeared under the old name"; exit 1; }
echo "the phrase typed before SIGKILL is in the file"
