#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Real key presses with the Russian layout active (setxkbmap ru,us): the key
# marked H in the "?" menu opens the about window, C there closes it, N in
# the Warning box answers No and Y answers Yes, as the Latin accelerators
# say. Usage: tests/a11y/russian_keys.sh PROGRAM
set -euo pipefail

program=$(realpath "$1")
source "$(dirname "$0")/x_session.sh"

setxkbmap -layout ru,us
# The first group is the active one: the H key types р.
russian_active() { xmodmap -pke | grep -q "^keycode  43 = Cyrillic_er"; }
wait_for 10 russian_active || fail "the Russian layout is not active"

mkdir "$work/folder"
printf 'кот\r\n' | iconv -f UTF-8 -t CP1251 >"$work/folder/fraz.fra"
(cd "$work/folder" && exec "$program") >"$work/program.log" 2>&1 &
session_pids+=($!)
wait_for 20 there "Мурлинд" || fail "the main window did not open"
sleep 0.5

# Presses one key as the keyboard would, on whatever has the focus.
press() {
  xdotool key --delay 80 "$@"
  sleep 0.4
}

# "?" menu (F10 opens the File menu, Right the next one), then the H key.
press F10 Right Cyrillic_er
wait_for 10 there "Автор." || fail "р (the H key) in the ? menu did not open the about window"
press Cyrillic_ef
there "Автор." || fail "ф (the A key) closed the about window"
press Cyrillic_es
wait_for 10 gone "Автор." || fail "с (the C key) did not close the about window"
echo "ok: р opens the about window, с closes it"

# Erasing the phrase file asks; ч is the File menu's own letter for it.
press F10 Cyrillic_che
wait_for 10 there "Warning" || fail "ч in the File menu did not ask to erase"
press Cyrillic_te
wait_for 10 gone "Warning" || fail "т (the N key) did not answer the Warning box"
[[ -s "$work/folder/fraz.fra" ]] || fail "т (the N key) answered Yes: the phrase file is empty"
echo "ok: т answers No"

press F10 Cyrillic_che
wait_for 10 there "Warning" || fail "ч in the File menu did not ask to erase a second time"
press Cyrillic_en
wait_for 10 gone "Warning" || fail "н (the Y key) did not answer the Warning box"
wait_for 10 test ! -s "$work/folder/fraz.fra" || fail "н (the Y key) did not answer Yes"
press Return
echo "ok: н answers Yes"
echo "PASS: the Russian layout's keys do what the Latin accelerators say"
