#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A whole session (an exchange, a save through the dialog, the about window,
# quitting) writes nothing under the user's configuration folder: the
# program keeps no settings, and neither may Qt for it.
# Usage: tests/a11y/config_stays_empty.sh PROGRAM
set -euo pipefail

program=$(realpath "$1")
source "$(dirname "$0")/x_session.sh"

mkdir "$work/folder"
: >"$work/folder/fraz.fra"
(cd "$work/folder" && exec "$program") >"$work/program.log" 2>&1 &
program_pid=$!
session_pids+=($program_pid)
wait_for 20 there "Мурлинд" || fail "the main window did not open"
sleep 0.5
press() {
  xdotool key --delay 80 "$@"
  sleep 0.4
}

xdotool type --delay 60 "кот спит"
press Return
# File, Сохранить диалог; the name box has the focus.
press F10 Cyrillic_es
sleep 1
xdotool type --delay 30 "$work/saved.txt"
press Return
wait_for 10 test -s "$work/saved.txt" || fail "the transcript was not saved"
press Return  # «Диалог сохранен»
press F10 Right h
press c
press alt+F4
wait_for 10 bash -c "! kill -0 $program_pid 2>/dev/null" || fail "the program did not end"

left=$(find "$XDG_CONFIG_HOME" "$HOME/.config" -mindepth 1 2>/dev/null || true)
[[ -z "$left" ]] || fail "written under the configuration folder: $left"
echo "PASS: nothing written under $XDG_CONFIG_HOME"
