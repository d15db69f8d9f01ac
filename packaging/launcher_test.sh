#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the configured launcher beside a stand-in program that records the
# folder it was started in and its arguments, one case per row below.
#
# usage: launcher_test.sh LAUNCHER APP_ID EXECUTABLE_NAME
set -u

launcher=$1 app_id=$2 exe=$3
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT INT TERM

mkdir -p "$work/prefix/bin" "$work/decoy" "$work/links"
cp -- "$launcher" "$work/prefix/bin/murlind-launcher"
chmod 755 "$work/prefix/bin/murlind-launcher"
cat >"$work/prefix/bin/$exe" <<'EOF'
#!/bin/sh
{ pwd; printf '[%s]\n' "$@"; } >"$STUB_LOG"
EOF
# A program of the same name on PATH must never be the one started.
printf '#!/bin/sh\necho decoy >"$STUB_LOG"\n' >"$work/decoy/$exe"
chmod 755 "$work/prefix/bin/$exe" "$work/decoy/$exe"
ln -s "$work/prefix/bin/murlind-launcher" "$work/links/murlind"

failures=0
fail() { echo "FAIL [$case_name]: $*" >&2; failures=$((failures + 1)); }

# run CASE XDG_DATA_HOME(or -unset-) HOW EXPECTED_FOLDER [ARGS...]
#   HOW: direct | symlink | path
run() {
  case_name=$1 xdg=$2 how=$3 want=$4
  shift 4
  home=$work/home-$case_name
  mkdir -p "$home"
  log=$work/log-$case_name
  rm -f -- "$log"
  case $how in
    direct) cmd=$work/prefix/bin/murlind-launcher ;;
    symlink) cmd=$work/links/murlind ;;
    path) cmd=murlind-launcher ;;
  esac
  if [ "$xdg" = -unset- ]; then
    (cd / && unset XDG_DATA_HOME && HOME=$home STUB_LOG=$log \
      PATH="$work/decoy:$work/prefix/bin:$PATH" "$cmd" "$@")
  else
    (cd / && XDG_DATA_HOME=$xdg HOME=$home STUB_LOG=$log \
      PATH="$work/decoy:$work/prefix/bin:$PATH" "$cmd" "$@")
  fi
  status=$?
  want=$(printf '%s' "$want" | sed "s|@HOME@|$home|; s|@WORK@|$work|")
  [ "$status" = 0 ] || { fail "exit status $status"; return; }
  [ -f "$log" ] || { fail "the program was not started"; return; }
  [ "$(head -n 1 "$log")" != decoy ] || { fail "started the program found on PATH"; return; }
  [ "$(head -n 1 "$log")" = "$want" ] || fail "started in '$(head -n 1 "$log")', want '$want'"
  [ "$(tail -n +2 "$log")" = "$(printf '[%s]\n' "$@")" ] || fail "arguments not passed on unchanged"
  [ ! -e "$want/fraz.fra" ] || fail "a phrase file was made"
  mode=$(stat -c %a "$want")
  [ "$mode" = 700 ] || fail "folder mode $mode, want 700"
}

#   case             XDG_DATA_HOME           how      expected folder
run xdg-set          "$work/data"            direct   "$work/data/$app_id"
run xdg-unset        -unset-                 direct   "@HOME@/.local/share/$app_id"
run xdg-empty        ""                      direct   "@HOME@/.local/share/$app_id"
run xdg-relative     "relative/data"         direct   "@HOME@/.local/share/$app_id"
run xdg-with-space   "$work/my data"         direct   "$work/my data/$app_id"
run via-symlink      "$work/data-link"       symlink  "$work/data-link/$app_id"
run via-path         "$work/data-path"       path     "$work/data-path/$app_id"
run with-arguments   "$work/data-args"       direct   "$work/data-args/$app_id" -a "two words" ""

# A folder that already holds a vocabulary is used as it is.
mkdir -p "$work/kept/$app_id"
printf 'old phrase\r\n' >"$work/kept/$app_id/fraz.fra"
case_name=existing-vocabulary
(cd / && XDG_DATA_HOME=$work/kept HOME=$work STUB_LOG=$work/log-kept "$work/prefix/bin/murlind-launcher")
[ "$(head -n 1 "$work/log-kept")" = "$work/kept/$app_id" ] || fail "not started in the existing folder"
[ "$(od -An -c "$work/kept/$app_id/fraz.fra" | tr -s ' ')" = " o l d p h r a s e \r \n" ] ||
  fail "the phrase file was changed"

# When the folder cannot be made (a file stands in the way, which stops
# root too) the program is not started in some other folder.
: >"$work/blocked"
case_name=folder-blocked
if (cd / && XDG_DATA_HOME=$work/blocked HOME=$work STUB_LOG=$work/log-blocked \
    "$work/prefix/bin/murlind-launcher") 2>/dev/null; then
  fail "exit status 0"
fi
[ ! -e "$work/log-blocked" ] || fail "the program was started anyway"

[ "$failures" = 0 ] && echo "launcher: all cases passed"
[ "$failures" = 0 ]
