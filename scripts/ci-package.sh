#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package, lints it, installs it as a user would, starts the
# installed program from its menu entry under Xvfb, then removes it again.
# Runs as root (or with sudo for apt-get). Usage: scripts/ci-package.sh
set -euo pipefail

# Under Xvfb: starts the menu entry's command line as the menu would and
# waits for a window called $2, with $3 windows called "murlind" (the error
# box's caption) beside it.
if [[ ${1:-} == --start ]]; then
  command_line=$2 window=$3 error_boxes=$4
  # The Exec value: field codes dropped, then split as a shell would (the
  # entry's quoting rules are a subset of the shell's).
  eval "set -- ${command_line//%[fFuUick]/}"
  "$@" >"$LOG" 2>&1 &
  pid=$!
  if ! timeout 30 xdotool search --sync --onlyvisible --name "^$window\$" >/dev/null; then
    echo "FAIL: no window '$window' appeared" >&2
    cat "$LOG" >&2
    exit 1
  fi
  sleep 1  # a box shown right after the window would have come by now
  boxes=$(xdotool search --onlyvisible --name '^murlind$' 2>/dev/null | wc -l || true)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [[ $boxes != "$error_boxes" ]]; then
    echo "FAIL: $boxes error boxes beside '$window', want $error_boxes" >&2
    exit 1
  fi
  exit 0
fi

cd "$(dirname "$0")/.."
scripts/deps.sh test
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
src=$work/murlind
mkdir -p "$src"
# The tree as git sees it, uncommitted changes included, without build output.
git ls-files -z --cached --others --exclude-standard |
  tar --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -C "$src" -xf -

echo "== dpkg-buildpackage"
(cd "$src" && dpkg-buildpackage -us -uc -b)
deb=$(echo "$work"/murlind_*.deb)
[[ -f $deb ]] || { echo "FAIL: no package built" >&2; exit 1; }

echo "== lintian"
# hardening-no-fortify-functions is a guess from the symbols alone: it comes
# and goes with whether the compiler could check any one call's size, though
# every object is built with -D_FORTIFY_SOURCE=2 (hardening=+all).
lintian --fail-on error,warning,info,pedantic --display-info --pedantic \
  --suppress-tags hardening-no-fortify-functions "$work"/murlind_*.changes

failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

echo "== contents"
dpkg-deb -I "$deb"
dpkg-deb -c "$deb"
dpkg-deb -x "$deb" "$work/unpacked"
program=$work/unpacked/usr/libexec/murlind/murlind
[[ -x $program ]] || fail "no program at /usr/libexec/murlind/murlind"
readelf -S "$program" | grep -q '\.symtab' && fail "the program is not stripped"
readelf -d "$program" | grep -q 'R\(UN\)\?PATH' && fail "the program carries a RUNPATH"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6svg6 qt6-qpa-plugins fonts-liberation qt6-translations-l10n libqt6widgets6; do
  [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ $recommends == *qt6-wayland* ]] || fail "Recommends lacks qt6-wayland: $recommends"
for size in 16 22 24 32 48 64 128 256; do
  [[ -f $work/unpacked/usr/share/icons/hicolor/${size}x$size/apps/org.murlind.Murlind.png ]] ||
    fail "no ${size}x$size icon in the package"
done
for file in usr/bin/murlind-cli usr/share/bash-completion/completions/murlind-cli \
  usr/share/locale/ru/LC_MESSAGES/murlind-cli.mo; do
  [[ -e $work/unpacked/$file ]] || fail "the package lacks /$file"
done
[[ $failed == 0 ]] || exit 1

echo "== install"
cd "$work"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get install -y -q "./$(basename "$deb")" ||
  { "${sudo[@]}" apt-get update -q && "${sudo[@]}" apt-get install -y -q "./$(basename "$deb")"; }
cd - >/dev/null

desktop=/usr/share/applications/org.murlind.Murlind.desktop
command_line=$(sed -n 's/^Exec=//p' "$desktop")
echo "Exec=$command_line"
home=$work/home
mkdir -p "$home"
data=$home/.local/share/org.murlind.Murlind
under_x=(xvfb-run -a -s "-screen 0 1024x768x24" env LOG="$work/log")

echo "== first start from the menu entry"
env -u XDG_DATA_HOME HOME="$home" "${under_x[@]}" "$0" --start "$command_line" 'Мурлинд' 0 || failed=1
[[ -f $data/fraz.fra && ! -s $data/fraz.fra ]] || fail "no empty phrase file in $data"

echo "== a start that cannot make the data folder"
: >"$work/not-a-folder"
env XDG_DATA_HOME="$work/not-a-folder" HOME="$home" "${under_x[@]}" "$0" --start "$command_line" murlind 1 ||
  failed=1
grep -q "Cannot create folder $work/not-a-folder/org.murlind.Murlind: Not a directory" "$work/log" ||
  fail "the launcher did not say why: $(cat "$work/log")"

echo "== in a terminal"
[[ $(murlind --version) == "murlind 1.0" ]] || fail "murlind --version: $(murlind --version 2>&1)"
LANG=C.UTF-8 murlind --help | grep -q '^Usage: murlind' || fail "murlind --help does not answer in the terminal"
LC_ALL=C.UTF-8 LANGUAGE=ru murlind-cli --help | grep -q '^Мурлинд в терминале' ||
  fail "the installed murlind-cli does not speak Russian"

echo "== remove"
"${sudo[@]}" apt-get remove -y -q --purge murlind
for path in /usr/bin/murlind /usr/libexec/murlind "$desktop"; do
  [[ ! -e $path ]] || fail "$path is still there after removal"
done

[[ $failed == 0 ]] && echo "package check passed"
exit "$failed"
