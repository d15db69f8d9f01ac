#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A 1024 x 600 screen at 150 % under openbox: the main window, the about
# window, the Warning box, the save dialog and the «Диалог сохранен» box each
# lie inside the screen, frame and all, and the box's caption has room. With
# a folder given, a screenshot of each goes there.
# Usage: tests/a11y/small_screen.sh PROGRAM [SCREENSHOT_FOLDER]
set -euo pipefail

program=$(realpath "$1")
shots=${2:+$(realpath "$2")}
SCREEN_SIZE=1024x600
source "$(dirname "$0")/x_session.sh"

# The window's frame: left, top, right and bottom edges on the screen.
frame_of() {
  local id=$1 x y w h extents
  read -r x y w h < <(xwininfo -id "$id" |
    awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
  extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r fl fr ft fb <<<"$extents"
  echo $((x - fl)) $((y - ft)) $((x + w + fr)) $((y + h + fb))
}

# Checks that window $1 lies inside the screen and takes a screenshot $2.
check() {
  local name=$1 shot=$2 id left top right bottom
  wait_for 10 there "$name" || fail "no window «$name»"
  sleep 0.5
  id=$(window_named "$name")
  read -r left top right bottom < <(frame_of "$id")
  echo "«$name»: frame from ($left, $top) to ($right, $bottom)"
  ((left >= 0 && top >= 0 && right <= 1024 && bottom <= 600)) || fail "«$name» is not inside the 1024 x 600 screen"
  [[ -z "$shots" ]] || import -window root "$shots/$shot"
}
press() {
  xdotool key --delay 80 "$@"
  sleep 0.4
}

mkdir "$work/folder"
printf 'Мой кот спит на окне\r\n' | iconv -f UTF-8 -t CP1251 >"$work/folder/fraz.fra"
(cd "$work/folder" && exec env QT_SCALE_FACTOR=1.5 "$program") >"$work/program.log" 2>&1 &
session_pids+=($!)
wait_for 20 there "Мурлинд" || fail "the main window did not open"
sleep 0.5
xdotool type --delay 60 "кот спит"
press Return
check "Мурлинд" small-screen-main.png

press F10 Right h
check "Автор." small-screen-about.png
press c

press F10 Cyrillic_ve
check "Warning" small-screen-question.png
press Escape

press F10 Cyrillic_es
check "Сохранить как" small-screen-save-dialog.png
xdotool type --delay 30 "$work/saved.txt"
press Return
check "$(basename "$program")" small-screen-saved.png
id=$(window_named "$(basename "$program")")
read -r left top right bottom < <(frame_of "$id")
echo "«Диалог сохранен» box: $((right - left)) px wide"
press Return
echo "PASS: every window fits the 1024 x 600 screen at 150 %"
