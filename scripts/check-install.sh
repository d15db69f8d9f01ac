#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# needs: desktop-file-utils appstream binutils man-db file
#
# Installs a configured and built tree into a throw-away prefix and checks
# what a desktop would see there: the desktop entry and the AppStream
# metadata must validate, and the files they name must be where they say;
# then installs it again under DESTDIR, as a package build does.
#
# usage: scripts/check-install.sh [BUILD_DIR]   (default: build)
set -eu

build=${1:-build}
app_id=$(sed -n 's/^MURLIND_APP_ID:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$app_id" ] || { echo "no MURLIND_APP_ID in $build/CMakeCache.txt (configured with the UI?)" >&2; exit 1; }

libexec=$(sed -n 's/^CMAKE_INSTALL_LIBEXECDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
prefix=$(mktemp -d)
stage=$(mktemp -d)
trap 'rm -rf -- "$prefix" "$stage"' EXIT INT TERM

cmake --install "$build" --prefix "$prefix" >/dev/null

failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

desktop=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
icon=$prefix/share/icons/hicolor/scalable/apps/$app_id.svg
completion=$prefix/share/bash-completion/completions/murlind-cli
catalogue=$prefix/share/locale/ru/LC_MESSAGES/murlind-cli.mo
for f in "$desktop" "$metainfo" "$icon" "$completion" "$catalogue"; do
  [ -f "$f" ] || fail "not installed: ${f#"$prefix"/}"
done
[ "$failed" = 0 ] || exit 1

desktop-file-validate "$desktop" || fail "desktop-file-validate: ${desktop#"$prefix"/}"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate: ${metainfo#"$prefix"/}"
# Pedantic too, but for the capitals in the id: it names the data folder
# every user's phrases live in, and cannot change without losing them.
pedantic=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1 | grep '^[EWIP]:' |
  grep -v "^P: $app_id:[0-9]*: cid-contains-uppercase-letter" || true)
[ -z "$pedantic" ] || fail "appstreamcli validate --pedantic: $pedantic"
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png
  case $(file -b "$png" 2>/dev/null) in
    "PNG image data, $size x $size,"*) ;;
    *) fail "no ${size}x$size PNG icon: ${png#"$prefix"/}" ;;
  esac
done
LC_ALL=C.UTF-8 LANGUAGE=ru "$prefix/bin/murlind-cli" --help | grep -q '^Мурлинд в терминале' ||
  fail "the installed murlind-cli does not find its Russian catalogue"
bash -c ". '$completion' && COMP_WORDS=(murlind-cli le) COMP_CWORD=1 && _murlind_cli && [ \"\${COMPREPLY[*]}\" = learn ]" ||
  fail "the installed completion does not complete murlind-cli's commands"
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree: the installed tree"

# Cross-checks the validators cannot make: they look at one file at a time.
key() { sed -n "s/^$1=//p" "$desktop"; }
exec_path=$(key Exec)
case $exec_path in
  "$prefix"/*) [ -x "$exec_path" ] || fail "Exec is not an installed program: $exec_path" ;;
  *) fail "Exec is not inside the install prefix: $exec_path" ;;
esac
[ "$(key TryExec)" = "$exec_path" ] || fail "TryExec differs from Exec"
[ "$(key Icon)" = "$app_id" ] || fail "Icon is not $app_id"
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ "$launchable" = "$app_id.desktop" ] || fail "metainfo launches '$launchable', not $app_id.desktop"
# The first binary is the launcher; murlind-cli follows it.
binaries=$(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo")
for b in $binaries; do
  [ -x "$prefix/bin/$b" ] || fail "metainfo names binary '$b', which is not in bin/"
done
echo "$binaries" | grep -qx murlind-cli || fail "metainfo does not name murlind-cli"
binary=$(echo "$binaries" | head -n 1)
program=$prefix/$libexec/$binary/$binary
[ -x "$program" ] || fail "the program is not at ${program#"$prefix"/}"
from_bin=$(sed -n 's|^program=$(dirname -- "$self")/||p' "$prefix/bin/$binary")
[ -n "$from_bin" ] && [ "$(readlink -f -- "$prefix/bin/$from_bin")" = "$(readlink -f -- "$program")" ] ||
  fail "the launcher looks for the program at bin/$from_bin, not at ${program#"$prefix"/}"
! readelf -d "$program" | grep -q 'R\(UN\)\?PATH' || fail "the installed program carries a RUNPATH"
for page in "$prefix"/share/man/man1/*.1 "$prefix"/share/man/*/man1/*.1; do
  [ -f "$page" ] || { fail "no manual page in share/man"; continue; }
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "${page#"$prefix"/}: $warnings"
done

# Under DESTDIR every file lands below it, and the manifest lists each one
# once, without the DESTDIR part, as it would be on the target system.
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
while IFS= read -r file; do
  case $file in
    /usr/*) [ -e "$stage$file" ] || [ -L "$stage$file" ] || fail "manifest lists $file, not installed" ;;
    *) fail "manifest entry not under the prefix: $file" ;;
  esac
done <"$build/install_manifest.txt"
installed=$(cd "$stage" && find . ! -type d | sed 's/^\.//' | sort)
listed=$(sort "$build/install_manifest.txt")
[ "$installed" = "$listed" ] || fail "install_manifest.txt differs from what DESTDIR holds"

[ "$failed" = 0 ] && echo "install check passed: $app_id"
exit "$failed"
