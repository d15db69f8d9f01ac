#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Hears the program as a blind user does: Orca reads a session on a virtual X
# screen, the user types «кот спит» and presses Enter, and what Orca spoke
# after Enter must hold the answer, while the focus stays in the edit box;
# and the "?" menu's English «Help» item is read in Russian.
# Usage: tests/a11y/orca_speaks_answer.sh PROGRAM
set -euo pipefail

program=$(realpath "$1")
source "$(dirname "$0")/x_session.sh"

# No sound card here: speech goes to a file, so that it finishes and Orca
# carries on with the next event.
cat >"$HOME/.asoundrc" <<ALSA
pcm.!default { type file slave.pcm "null" file "$work/speech.wav" format "wav" }
ALSA
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<SPEECHD
AudioOutputMethod "alsa"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "ru"
SPEECHD

said() { grep -as "SPEECH OUTPUT" "$work/orca.log"; }
spoken_fail() {
  echo "--- what Orca said:" >&2
  said >&2 || true
  fail "$@"
}

# Orca opens its log fully buffered; this copy writes it line by line, so
# that it can be read while Orca runs. Orca also refuses to start while any
# Orca of the same user runs anywhere on the machine (another desktop's, or
# this check's in another build): the copy, started in a session of its own,
# looks only in that session.
sed -e "s/open(args.debug_file, 'w')/open(args.debug_file, 'w', buffering=1)/" \
  -e "s/'pgrep -u %s -x orca'/'pgrep -s 0 -u %s -x orca'/" /usr/bin/orca >"$work/orca"
grep -q "buffering=1" "$work/orca" || fail "could not make Orca's log line-buffered"
grep -q "pgrep -s 0 " "$work/orca" || fail "could not make Orca look for other Orcas in its own session only"
start setsid /usr/bin/python3 "$work/orca" --debug-file="$work/orca.log" --user-prefs="$work/orca-prefs" \
  >"$work/orca.out" 2>&1
wait_for 30 said >/dev/null || spoken_fail "Orca did not start speaking"

# One phrase on file: «кот спит» is learned and shares its words with it,
# and the older of the two wins.
mkdir "$work/folder"
printf 'Мой кот спит на окне\r\n' | iconv -f UTF-8 -t CP1251 >"$work/folder/fraz.fra"
answer="Мой кот спит на окне"
(cd "$work/folder" && exec env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program") >"$work/program.log" 2>&1 &
session_pids+=($!)
wait_for 30 grep -aq "SPEECH OUTPUT: 'Поле ввода фразы" "$work/orca.log" ||
  spoken_fail "Orca did not speak the edit box when the window opened"
sleep 1

xdotool type --delay 120 "кот спит"
sleep 1
before=$(wc -l <"$work/orca.log")
xdotool key Return
heard() { tail -n +"$((before + 1))" "$work/orca.log" | grep -a "SPEECH OUTPUT" | grep -aqF "$answer"; }
wait_for 20 heard || spoken_fail "Orca did not speak the answer after Enter"

echo "--- Orca after Enter:"
tail -n +"$((before + 1))" "$work/orca.log" | grep -a "SPEECH OUTPUT"
# The answer was announced, not reached by moving to the transcript.
tail -n +"$((before + 1))" "$work/orca.log" | grep -a "SPEECH OUTPUT" | grep -aq "Окно диалога" &&
  spoken_fail "the focus left the edit box"
# The same answer again is spoken again.
before=$(wc -l <"$work/orca.log")
xdotool key Return
wait_for 20 heard || spoken_fail "Orca did not speak the same answer a second time"
echo "--- Orca after Enter again:"
tail -n +"$((before + 1))" "$work/orca.log" | grep -a "SPEECH OUTPUT"
echo "PASS: Orca spoke the answer with the focus in the edit box"

# The "?" menu's one item, «Help» on screen, is read in Russian.
# The menu's shortcut is what is pressed here, not what is checked: a press
# the menu missed while Orca was still busy is tried once more.
sleep 1
before=$(wc -l <"$work/orca.log")
menu_read() { tail -n +"$((before + 1))" "$work/orca.log" | grep -a "SPEECH OUTPUT" | grep -aqF "О программе"; }
xdotool key alt+shift+question
if ! wait_for 5 menu_read; then
  xdotool key Escape
  sleep 1
  xdotool key alt+shift+question
fi
wait_for 10 menu_read || spoken_fail "Orca did not read the Help item in Russian"
tail -n +"$((before + 1))" "$work/orca.log" | grep -a "SPEECH OUTPUT"
echo "PASS: the Help item is read as «О программе»"
