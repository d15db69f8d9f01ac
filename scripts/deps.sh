#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing Мурлинд need,
# when any is missing. Usage: scripts/deps.sh [run|test]
set -euo pipefail

run_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins libqt6svg6
  libcli11-dev libreadline-dev gettext
  fonts-liberation fonts-dejavu-core qt6-translations-l10n
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool e2fsprogs util-linux
  desktop-file-utils appstream xdg-user-dirs strace
  debhelper dpkg-dev fakeroot lintian binutils man-db qt6ct
  clang libclang-rt-14-dev valgrind
  fortunes-ru g++-multilib tmux file libc-l10n locales
  orca python3-pyatspi at-spi2-core dbus-x11 speech-dispatcher speech-dispatcher-espeak-ng
  speech-dispatcher-audio-plugins espeak-ng openbox x11-utils x11-xserver-utils x11-xkb-utils
)

wanted=("${run_packages[@]}")
if [[ "${1:-run}" == test ]]; then wanted+=("${test_packages[@]}"); fi

exec "$(dirname "$0")/install-packages.sh" "${wanted[@]}"
