#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under a virtual X server: a phrase typed into the edit box
# and sent with Enter, then the program killed with SIGKILL. The phrase must be
# in the phrase file, whole and on its own line, with nothing else added.
# Usage: killed_program_test.sh PATH_TO_MURLIND. Exit 77 means skipped.
set -euo pipefail
program=$(realpath "$1")

for tool in xvfb-run xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing"
    exit 77
  fi
done

work=$(mktemp -d /dev/shm/murlind-killed-XXXXXX)
trap 'rm -rf "$work"' EXIT
printf 'old phrase\r\n' >"$work/fraz.fra"

export PROGRAM="$program" WORK="$work"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  cd "$WORK"
  "$PROGRAM" &
  pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --name "." | head -n 1)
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
actual=$(od -An -c "$work/fraz.fra")
if [[ "$actual" != "$expected" ]]; then
  echo "the phrase file after the kill is not the old line and the new one:"
  echo "$actual"
  exit 1
fi
echo "the phrase typed before SIGKILL is in the file"
