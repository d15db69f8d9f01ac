#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The progress bar in a real terminal (tmux, which rewraps long lines on a
# resize as most terminals do): it fits the width, and after the terminal
# is made narrower it is drawn again on one line, with nothing of the old
# bar left on the screen and the line above it not erased.
#
# usage: progress_bar_test.sh DRIVER
set -u
driver=$1
command -v tmux >/dev/null || { echo "SKIP: no tmux"; exit 77; }

work=$(mktemp -d)
socket=murlind-bar-$$
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null
  rm -rf -- "$work"
}
trap cleanup EXIT INT TERM
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkfifo "$work/commands"
tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 10 \
  "env LC_ALL=C.UTF-8 LANGUAGE=en '$driver' '$work/commands'; sleep 60"
exec 3>"$work/commands"

screen() { tmux -L "$socket" capture-pane -p | sed 's/ *$//' | sed '/^$/d'; }
# Waits until the screen's last line matches the pattern, for up to 5 s.
wait_for() {
  i=0
  while [ $i -lt 50 ]; do
    screen | tail -n 1 | grep -q -- "$1" && return 0
    sleep 0.1
    i=$((i + 1))
  done
  fail "no '$1' on the screen: $(screen)"
  return 1
}
# The screen holds one bar line, no wider than the terminal less one, and
# at most the "ready" line above it; "ready" is still there, on the screen
# or in the history above it (tmux moves the rows above the cursor there
# when it rewraps them).
one_bar() {
  columns=$1
  bars=$(screen | grep -v '^ready$')
  [ "$(printf '%s\n' "$bars" | wc -l)" = 1 ] || fail "not one bar line at $columns columns: $(screen)"
  width=$(printf '%s' "$bars" | wc -m)
  [ "$width" -lt "$columns" ] || fail "the bar is $width wide at $columns columns"
  tmux -L "$socket" capture-pane -p -S - | grep -qx ready || fail "the line above the bar is gone at $columns columns"
}

wait_for ready
echo "stage learning" >&3
echo "update 0.5 1234567 2469134" >&3
wait_for '50 %'
one_bar 100
screen | tail -n 1 | grep -q '1,234,567 of 2,469,134 lines' || fail "the counts are missing at 100 columns: $(screen)"

for columns in 40 24 16; do
  tmux -L "$socket" resize-window -x "$columns"
  sleep 0.3
  echo "update 0.75 1851850 2469134" >&3
  wait_for '75 %'
  one_bar "$columns"
  sleep 0.15  # past the ten-a-second limit
  echo "update 0.5 1234567 2469134" >&3
  wait_for '50 %'
done
tmux -L "$socket" resize-window -x 100
sleep 0.3
echo "update 1 2469134 2469134" >&3
wait_for '100 %'
one_bar 100
echo "clear" >&3
sleep 0.3
[ -z "$(screen | grep -v '^ready$')" ] || fail "the bar is not cleared: $(screen)"
echo quit >&3

[ "$failures" = 0 ] && echo "progress bar: all cases passed"
[ "$failures" = 0 ]
