#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the configured launcher with a stand-in program that records where it
# was started, its arguments and what the launcher handed over to it.
#
# usage: launcher_test.sh LAUNCHER APP_ID PROGRAM_FROM_BINDIR VERSION
set -u

launcher=$1 app_id=$2 program_from_bin=$3 version=$4
work=$(mktemp -d)
cleanup() {
  [ ! -d "$work/locked" ] || chattr -i "$work/locked" 2>/dev/null
  chmod -R u+w "$work" 2>/dev/null
  rm -rf -- "$work"
}
trap cleanup EXIT INT TERM

mkdir -p "$work/prefix/bin" "$work/decoy" "$work/links"
cp -- "$launcher" "$work/prefix/bin/murlind"
chmod 755 "$work/prefix/bin/murlind"
program=$work/prefix/bin/$program_from_bin
mkdir -p "$(dirname -- "$program")"
cat >"$program" <<'EOF'
#!/bin/sh
{
  pwd
  echo "failure=${MURLIND_LAUNCHER_FAILURE-<unset>}"
  echo "save=${MURLIND_FIRST_SAVE_FOLDER-<unset>}"
  echo "data=${MURLIND_DATA_FOLDER-<unset>}"
  printf '[%s]\n' "$@"
} >"$STUB_LOG"
# As the real program would, once the first phrase is learned.
[ -z "${STUB_LEARN:-}" ] || printf 'phrase\r\n' >>fraz.fra
EOF
# A program of the same name on PATH must never be the one started.
printf '#!/bin/sh\necho decoy >"$STUB_LOG"\n' >"$work/decoy/murlind"
chmod 755 "$program" "$work/decoy/murlind"
ln -s "$work/prefix/bin/murlind" "$work/links/murlind"

failures=0
fail() { echo "FAIL [$case_name]: $*" >&2; failures=$((failures + 1)); }
line() { sed -n "$1p" "$log"; }

# launch XDG_DATA_HOME HOME HOW [ARGS...]: runs the launcher from / with a
# clean environment; "-unset-" leaves a variable out. HOW: direct | symlink | path
launch() {
  xdg=$1 home_value=$2 how=$3
  shift 3
  log=$work/log-$case_name
  rm -f -- "$log"
  search=$work/decoy:$work/prefix/bin
  case $how in
    direct) cmd=$work/prefix/bin/murlind ;;
    symlink) cmd=$work/links/murlind ;;
    path) cmd=murlind search=$work/prefix/bin:$work/decoy ;;
  esac
  set -- "$cmd" "$@"
  [ "$xdg" = -unset- ] || set -- XDG_DATA_HOME="$xdg" "$@"
  [ "$home_value" = -unset- ] || set -- HOME="$home_value" "$@"
  [ -z "${STUB_LEARN:-}" ] || set -- STUB_LEARN=1 "$@"
  set -- env -i PATH="$search:$PATH" STUB_LOG="$log" "$@"
  # shellcheck disable=SC2086 # LAUNCH_WRAP is a command line to split
  (cd / && timeout 10 ${LAUNCH_WRAP:-} "$@") 2>"$work/stderr-$case_name"
  status=$?
}

started() {
  [ -f "$log" ] || { fail "the program was not started (status $status)"; return 1; }
  [ "$(line 1)" != decoy ] || { fail "started the program found on PATH"; return 1; }
}

# run CASE XDG_DATA_HOME HOW EXPECTED_FOLDER EXPECTED_SAVE_FOLDER [ARGS...]
# @HOME@ stands for the case's own home folder, which starts empty.
run() {
  case_name=$1 xdg=$2 how=$3 want=$4 save=$5
  shift 5
  home=$work/home-$case_name
  mkdir -p "$home"
  [ ! -x "$work/setup-$case_name" ] || "$work/setup-$case_name" "$home"
  launch "$xdg" "$home" "$how" "$@"
  want=$(printf '%s' "$want" | sed "s|@HOME@|$home|")
  save=$(printf '%s' "$save" | sed "s|@HOME@|$home|")
  [ "$status" = 0 ] || { fail "exit status $status"; return; }
  started || return
  [ "$(line 1)" = "$want" ] || fail "started in '$(line 1)', want '$want'"
  [ "$(line 2)" = "failure=<unset>" ] || fail "handed over a failure: $(line 2)"
  [ "$(line 3)" = "save=$save" ] || fail "first save folder: $(line 3), want $save"
  [ "$(line 4)" = "data=1" ] || fail "did not hand over the checked data folder: $(line 4)"
  [ "$(tail -n +5 "$log")" = "$(printf '[%s]\n' "$@")" ] || fail "arguments not passed on unchanged"
  [ -f "$want/fraz.fra" ] && [ ! -s "$want/fraz.fra" ] || fail "no empty phrase file made"
  mode=$(stat -c %a "$want")
  [ "$mode" = 700 ] || fail "folder mode $mode, want 700"
}

# Documents named in the user's folder settings, as xdg-user-dirs keeps them.
cat >"$work/setup-documents" <<'EOF'
#!/bin/sh
mkdir -p "$1/.config" "$1/Документы"
echo 'XDG_DOCUMENTS_DIR="$HOME/Документы"' >"$1/.config/user-dirs.dirs"
EOF
cat >"$work/setup-documents-gone" <<'EOF'
#!/bin/sh
mkdir -p "$1/.config"
echo 'XDG_DOCUMENTS_DIR="$HOME/Документы"' >"$1/.config/user-dirs.dirs"
EOF
chmod 755 "$work/setup-documents" "$work/setup-documents-gone"

#   case             XDG_DATA_HOME       how      expected folder                  first save folder
run xdg-set          "$work/data"        direct   "$work/data/$app_id"             @HOME@
run xdg-unset        -unset-             direct   "@HOME@/.local/share/$app_id"    @HOME@
run xdg-empty        ""                  direct   "@HOME@/.local/share/$app_id"    @HOME@
run xdg-relative     "relative/data"     direct   "@HOME@/.local/share/$app_id"    @HOME@
run xdg-with-space   "$work/my data"     direct   "$work/my data/$app_id"          @HOME@
run via-symlink      "$work/data-link"   symlink  "$work/data-link/$app_id"        @HOME@
run via-path         "$work/data-path"   path     "$work/data-path/$app_id"        @HOME@
run documents        -unset-             direct   "@HOME@/.local/share/$app_id"    "@HOME@/Документы"
run documents-gone   -unset-             direct   "@HOME@/.local/share/$app_id"    @HOME@
run with-arguments   "$work/data-args"   direct   "$work/data-args/$app_id"        @HOME@  -a "two words" ""

# Without a home there is no documents folder, but a data folder still works.
case_name=no-home-but-xdg
launch "$work/data-nohome" -unset- direct
if started; then
  [ "$(line 1)" = "$work/data-nohome/$app_id" ] || fail "started in '$(line 1)'"
  [ "$(line 3)" = "save=<unset>" ] || fail "first save folder: $(line 3)"
fi

# Whatever already stands under the phrase file's name is left as it is, and
# the launcher does not wait on it.
existing() {
  case_name=$1
  mkdir -p "$work/kept-$1/$app_id"
  (cd "$work/kept-$1/$app_id" && eval "$2")
  launch "$work/kept-$1" "$work" direct
  [ "$status" = 0 ] || fail "exit status $status"
  started && [ "$(line 1)" = "$work/kept-$1/$app_id" ] || fail "not started in the existing folder"
  (cd "$work/kept-$1/$app_id" && eval "$3") || fail "changed: $3 does not hold"
}
#        case              made by                                    still true afterwards
existing vocabulary        "printf 'old phrase\r\n' >fraz.fra"        '[ "$(od -An -c fraz.fra | tr -s " ")" = " o l d p h r a s e \r \n" ]'
existing empty-file        ": >fraz.fra"                              '[ -f fraz.fra ] && [ ! -s fraz.fra ]'
existing named-pipe        "mkfifo fraz.fra"                          '[ -p fraz.fra ]'
existing folder            "mkdir fraz.fra"                           '[ -d fraz.fra ]'

# Two first starts racing: the first stops for half a second between finding
# no phrase file and making one, while the second makes it and its program
# learns a phrase. The first must then leave that file as it is.
case_name=race
folder=$work/race
(LAUNCH_WRAP="strace -o /dev/null -f -P fraz.fra -e trace=openat -e inject=openat:delay_enter=500000" \
  STUB_LEARN=1 case_name=race-slow launch "$folder" "$work" direct) &
sleep 0.2
(STUB_LEARN=1 case_name=race-quick launch "$folder" "$work" direct)
wait
lines=$(wc -l <"$folder/$app_id/fraz.fra")
[ "$lines" = 2 ] || fail "$lines of the 2 learned phrases left"

# A launcher that cannot prepare the data folder starts the program with the
# reason, for its error box, from where it was started and without making
# any folder; the same line goes to standard error for a terminal.
# refused CASE XDG_DATA_HOME HOME MESSAGE
refused() {
  case_name=$1
  launch "$2" "$3" direct
  started || return
  [ "$(line 1)" = / ] || fail "started in '$(line 1)', not where the launcher was started"
  [ "$(line 2)" = "failure=$4" ] || fail "handed over '$(line 2)', want 'failure=$4'"
  [ "$(line 4)" = "data=<unset>" ] || fail "handed over a data folder it refused: $(line 4)"
  grep -qxF "murlind: $4" "$work/stderr-$case_name" || fail "standard error: $(cat "$work/stderr-$case_name")"
}

: >"$work/a-file"
mkdir -p "$work/filled"
: >"$work/filled/$app_id"
mkdir -p "$work/locked"
if chattr +i "$work/locked" 2>/dev/null; then
  locked_reason="Operation not permitted"
elif [ "$(id -u)" != 0 ]; then
  chmod 555 "$work/locked"
  locked_reason="Permission denied"
else
  locked_reason=
  case_name=folder-cannot-be-made fail "this file system refuses chattr +i, which even root must obey"
fi
#       case                 XDG_DATA_HOME            HOME          message handed over
refused no-home              -unset-                  -unset-       "Cannot find the data folder: HOME is not set"
refused empty-home           -unset-                  ""            "Cannot find the data folder: HOME is not set"
refused relative-home        -unset-                  "some/where"  "Cannot find the data folder: HOME is not an absolute path (some/where)"
refused xdg-names-a-file     "$work/a-file"           "$work"       "Cannot create folder $work/a-file/$app_id: Not a directory"
refused file-in-place        "$work/filled"           "$work"       "Cannot create folder $work/filled/$app_id: Not a directory"
[ -z "$locked_reason" ] ||
refused folder-cannot-be-made "$work/locked/data"     "$work"       "Cannot create folder $work/locked/data/$app_id: $locked_reason"

# A data folder another user could have planted a phrase file in, or a link
# in the phrase file's place, is refused; what the link leads to is not
# touched. The other user is nobody, in a sticky folder anyone may add to.
printf 'my own phrase\r\n' >"$work/secret.fra"
chmod 600 "$work/secret.fra"
# planted CASE MODE FOLDER_MAKER LINK_MAKER: the data folder with MODE and a
# link to the secret file in it, each made by "me" or "nobody".
as() {
  who=$1
  shift
  if [ "$who" = me ]; then "$@"; else setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; fi
}
planted() {
  shared=$work/shared-$1
  mkdir -p "$shared" && chmod 1777 "$shared"
  as "$3" sh -c 'umask 0 && mkdir -m "$1" "$2"' sh "$2" "$shared/$app_id" || fail "cannot plant the folder"
  as "$4" ln -s "$work/secret.fra" "$shared/$app_id/fraz.fra" || fail "cannot plant the link"
}
chmod 755 "$work"
if [ "$(id -u)" = 0 ]; then
  planted others-folder 777 nobody nobody
  refused others-folder "$work/shared-others-folder" "$work" \
    "Refusing the data folder $work/shared-others-folder/$app_id: it belongs to another user"
  planted open-folder 777 me nobody
  refused open-folder "$work/shared-open-folder" "$work" \
    "Refusing the data folder $work/shared-open-folder/$app_id: other users can write to it (chmod go-w closes it)"
fi
planted own-folder-link 700 me me
refused own-folder-link "$work/shared-own-folder-link" "$work" \
  "Refusing $work/shared-own-folder-link/$app_id/fraz.fra: a symbolic link stands in the phrase file's place"
case_name=planted-secret
[ "$(od -An -c "$work/secret.fra" | tr -s " ")" = " m y o w n p h r a s e \r \n" ] ||
  fail "the file a planted link leads to was changed"

# Asked in a terminal, it answers there and starts nothing.
# answers CASE ARG LANGUAGE_VARIABLE=VALUE FIRST_LINE
answers() {
  case_name=$1
  log=$work/log-$case_name
  rm -f -- "$log"
  out=$(cd / && env -i PATH="$PATH" STUB_LOG="$log" HOME="$work/home-answers" "$3" "$work/prefix/bin/murlind" "$2")
  status=$?
  [ "$status" = 0 ] || fail "exit status $status"
  [ ! -e "$log" ] || fail "started the program"
  [ ! -e "$work/home-answers" ] || fail "made the data folder"
  [ "$(printf '%s\n' "$out" | head -n 1)" = "$4" ] || fail "first line: $(printf '%s\n' "$out" | head -n 1)"
}
answers version          --version  LANG=C                   "murlind $version"
answers help-english     --help     LANG=C.UTF-8             "Usage: murlind [--help | --version]"
answers help-russian     --help     LANG=ru_RU.UTF-8         "Использование: murlind [--help | --version]"
answers help-language    --help     LANGUAGE=ru:en           "Использование: murlind [--help | --version]"

[ "$failures" = 0 ] && echo "launcher: all cases passed"
[ "$failures" = 0 ]
