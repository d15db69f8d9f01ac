#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The program itself, started as the launcher starts it (MURLIND_DATA_FOLDER
# set), opens its phrase file without following a link; started by hand it
# follows one as always. Seen in the program's own system calls (strace),
# with a link in the phrase file's place.
#
# usage: program_link_test.sh PROGRAM
set -u
program=$(readlink -f -- "$1")
command -v strace >/dev/null || { echo "SKIP: no strace"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT INT TERM
failures=0
fail() { echo "FAIL [$1]: $2" >&2; failures=$((failures + 1)); }

printf 'my own phrase\r\n' >"$work/target.fra"
ln -s "$work/target.fra" "$work/fraz.fra"
# opens CASE ENVIRONMENT: the program's openat calls of fraz.fra, until it
# is stopped (it shows a window, or an error box, and waits).
opens() {
  (cd "$work" && env QT_QPA_PLATFORM=offscreen $2 timeout 4 \
    strace -f -qq -e trace=openat -o "$work/trace-$1" "$program" >/dev/null 2>&1)
  grep '"fraz.fra"' "$work/trace-$1"
}
from_launcher=$(opens launcher MURLIND_DATA_FOLDER=1)
case $from_launcher in
  *O_NOFOLLOW*ELOOP*) ;;
  *) fail launcher "the phrase file was not opened with O_NOFOLLOW: $from_launcher" ;;
esac
by_hand=$(opens by-hand "")
case $by_hand in
  "") fail by-hand "the phrase file was not opened" ;;
  *O_NOFOLLOW*) fail by-hand "started by hand it refuses the link: $by_hand" ;;
esac
[ "$(cat "$work/target.fra")" = "$(printf 'my own phrase\r')" ] || fail launcher "the linked file changed"

[ "$failures" = 0 ] && echo "program links: all cases passed"
[ "$failures" = 0 ]
