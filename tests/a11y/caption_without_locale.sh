#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Under a locale the system lacks (LANG=ru_RU.UTF-8 not generated), and under
# LANG=C, the window's legacy WM_NAME caption still reads «Мурлинд», not
# Latin-1 bytes of its UTF-8. Usage: tests/a11y/caption_without_locale.sh PROGRAM
set -euo pipefail

program=$(realpath "$1")
source "$(dirname "$0")/x_session.sh"

missing=ru_RU.UTF-8
if locale -a | grep -qix 'ru_RU\.utf-\?8'; then
  # Generated here: a locale nobody generates stands in for it.
  missing=xx_XX.UTF-8
fi
mkdir "$work/folder"
: >"$work/folder/fraz.fra"
for lang in "$missing" C; do
  (cd "$work/folder" && exec env LANG="$lang" "$program") >"$work/program.log" 2>&1 &
  pid=$!
  session_pids+=($pid)
  # Found by its UTF-8 caption, which is right either way.
  main_window() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      xprop -id "$id" _NET_WM_NAME | grep -q '= "Мурлинд"$' && echo "$id" && return 0
    done
    return 1
  }
  wait_for 20 main_window >/dev/null || fail "LANG=$lang: no window"
  caption=$(xprop -id "$(main_window)" WM_NAME)
  echo "LANG=$lang: $caption"
  [[ "$caption" == *'= "Мурлинд"'* ]] || fail "LANG=$lang: WM_NAME is not «Мурлинд»"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  wait_for 10 gone "Мурлинд" || fail "LANG=$lang: the window stayed"
done
echo "PASS: the legacy caption is right without the locale"
