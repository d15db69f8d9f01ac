#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# murlind-cli's bash completion in a real interactive bash (in tmux): each
# row types the start of a command line, presses Tab, and reads the line
# bash completed it to.
#
# usage: completion_test.sh COMPLETION_FILE
set -u
completion=$(readlink -f -- "$1")
command -v tmux >/dev/null || { echo "SKIP: no tmux"; exit 77; }

work=$(mktemp -d)
socket=murlind-completion-$$
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null
  rm -rf -- "$work"
}
trap cleanup EXIT INT TERM
failures=0
fail() { echo "FAIL [$case_name]: $*" >&2; failures=$((failures + 1)); }

mkdir -p "$work/books"
: >"$work/book.txt"
: >"$work/fraz.fra"
tmux -L "$socket" -f /dev/null new-session -d -x 150 -y 10 -c "$work" \
  "env -i PATH=/usr/bin:/bin HOME='$work' HISTFILE=/dev/null TERM=xterm PS1='> ' INPUTRC=/dev/null bash --norc --noprofile -i"
keys() { tmux -L "$socket" send-keys "$@"; }
last_line() { tmux -L "$socket" capture-pane -p | sed 's/ *$//' | sed '/^$/d' | tail -n 1; }
wait_line() {
  for _ in $(seq 50); do
    [ "$(last_line)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# Keys typed before bash has set up its terminal would be lost.
case_name=start
wait_line ">" || fail "no prompt: $(last_line)"
keys -l "source '$completion' && clear"
keys Enter
wait_line ">" || fail "no prompt after loading the completion: $(last_line)"

# completes CASE TYPED COMPLETED
completes() {
  case_name=$1
  keys -l "$2"
  keys Tab
  wait_line "> $3" || fail "'$2' + Tab gave '$(last_line)', want '> $3'"
  keys C-u
  wait_line ">" || fail "the line was not cleared"
}
#         case               typed                                  completed to
completes command            "murlind-cli le"                       "murlind-cli learn"
completes command-after-file "murlind-cli -f fraz.fra ex"           "murlind-cli -f fraz.fra export"
completes option             "murlind-cli --ver"                    "murlind-cli --version"
completes file-option        "murlind-cli -f fr"                    "murlind-cli -f fraz.fra"
completes learn-option       "murlind-cli learn --enc"              "murlind-cli learn --encoding"
completes encoding           "murlind-cli learn --encoding wi"      "murlind-cli learn --encoding windows-1251"
completes export-encoding    "murlind-cli export --encoding ut"     "murlind-cli export --encoding utf-8"
completes file-to-learn      "murlind-cli learn book."              "murlind-cli learn book.txt"
completes folder-to-learn    "murlind-cli learn books"              "murlind-cli learn books/"
completes encoding-after-eq  "murlind-cli learn --encoding=wi"      "murlind-cli learn --encoding=windows-1251"
completes file-after-command "murlind-cli talk --fi"                "murlind-cli talk --file"
completes nothing-after-talk "murlind-cli talk x"                   "murlind-cli talk x"

[ "$failures" = 0 ] && echo "completion: all cases passed"
[ "$failures" = 0 ]
