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

for tool in xvfb-run xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing"
    exit 77
  fi
done

top=$(mktemp -d /dev/shm/murlind-killed-XXXXXX)
trap 'rm -rf "$top"' EXIT
start="$top/start"
final="$start"
if [[ "$renamed" == --renamed-folder ]]; then
  start="$top/"$'\xcc\xf3\xf0\xeb\xe8\xed\xe4'   # "Мурлинд" in Windows-1251
  final="$top/"$'\xed\xee\xe2\xe0\xff'          # "новая"
fi
mkdir "$start"
printf 'old phrase\r\n' >"$start/fraz.fra"

export PROGRAM="$program" START="$start" FINAL="$final"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  cd "$START"
  "$PROGRAM" &
  pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --name "." | head -n 1)
  if [[ "$FINAL" != "$START" ]]; then
    mv "$START" "$FINAL"
    cd "$FINAL"
  fi
  xdotool windowfocus --sync "$window"
  sleep 0.5
  xdotool type --delay 30 "cat sleeps"
  xdotool key Return
  # Kill it as soon as the exchange has touched the file (a slow start under
  # a sanitizer or a busy machine must not turn into a lost keystroke).
  for _ in $(seq 150); do
    [[ $(stat -c %s fraz.fra) -gt 12 ]] && break
    sleep 0.1
  done
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
'

expected=$(printf 'old phrase\r\ncat sleeps\r\n' | od -An -c)
actual=$(od -An -c "$final/fraz.fra")
if [[ "$actual" != "$expected" ]]; then
  echo "the phrase file after the kill is not the old line and the new one:"
  echo "$actual"
  exit 1
fi
[[ ! -e "$start/fraz.fra" || "$start" == "$final" ]] || { echo "a phrase file appeared under the old name"; exit 1; }
echo "the phrase typed before SIGKILL is in the file"
