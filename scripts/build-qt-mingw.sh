#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds static Qt 6 base (Core, Gui, Widgets, the windows platform plugin)
# and GoogleTest for 64-bit Windows with mingw-w64 from Debian's own sources, and
# adds Debian's header-only CLI11, all into one prefix in a cache outside the
# checkout; does nothing when the cache is complete.
# Usage: scripts/build-qt-mingw.sh  (cache: $MURLIND_CACHE, else /var/cache/murlind-qt-mingw)
# Prints the prefix on its last line; its lib/cmake/Qt6/qt.toolchain.cmake is
# the toolchain file for the project.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=${MURLIND_CACHE:-/var/cache/murlind-qt-mingw}
jobs=${MURLIND_QT_JOBS:-8}
prefix=$cache/qt6-mingw
stamp=$cache/qt6-mingw.done
gtest_stamp=$cache/gtest-mingw.done

packages=(
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  cmake ninja-build perl python3 dpkg-dev xz-utils
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-svg-dev libqt6svg6
  qt6-translations-l10n googletest libcli11-dev
)

install_packages() { "$here/install-packages.sh" "$@"; }

# The archive the machine already uses, as a deb-src line in a sources list of
# our own: the machine's apt configuration is left as it is.
fetch_qt_source() {
  local work=$1 apt=$1/apt
  mkdir -p "$apt/lists/partial" "$apt/parts"
  local uri suite
  uri=$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)
  uri=${uri:-http://deb.debian.org/debian}
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "deb-src $uri $suite main" >"$apt/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  mkdir -p "$apt/cache/archives/partial"
  apt-get "${opts[@]}" update -q
  local version
  version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
  (cd "$work" && apt-get "${opts[@]}" source --download-only "qt6-base=$version" &&
     dpkg-source --no-check -x qt6-base_*.dsc qtbase-src)
}

toolchain_file() {
  local file=$1
  cat >"$file" <<'EOF'
# SPDX-License-Identifier: GPL-3.0-or-later
# 64-bit Windows with Debian's mingw-w64 (POSIX threads, for std::thread).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

build_qt() {
  local work=$cache/work
  rm -rf "$work" "$prefix" "$gtest_stamp"
  mkdir -p "$work"
  fetch_qt_source "$work"
  cmake -S "$work/qtbase-src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$cache/mingw-toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DBUILD_SHARED_LIBS=OFF \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF \
    -DFEATURE_vulkan=OFF -DFEATURE_printsupport=OFF -DFEATURE_testlib=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_icu=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF -DFEATURE_dynamicgl=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_openssl=OFF -DFEATURE_sql_sqlite=OFF
  cmake --build "$work/build" --parallel "$jobs"
  cmake --install "$work/build"
  rm -rf "$work"
  touch "$stamp"
}

build_gtest() {
  local work=$cache/gtest-work
  rm -rf "$work"
  cmake -S /usr/src/googletest -B "$work" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$cache/mingw-toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF
  cmake --build "$work" --parallel "$jobs"
  cmake --install "$work"
  rm -rf "$work"
  touch "$gtest_stamp"
}

# Header-only: Debian's own files, with their relocatable CMake package.
add_cli11() {
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -r /usr/include/CLI "$prefix/include/"
  cp -r /usr/share/cmake/CLI11 "$prefix/share/cmake/"
}

install_packages "${packages[@]}"
mkdir -p "$cache"
toolchain_file "$cache/mingw-toolchain.cmake"
start=$SECONDS
[[ -f "$stamp" ]] || { echo "== Qt for mingw (not cached): building"; build_qt; }
[[ -f "$gtest_stamp" ]] || { echo "== GoogleTest for mingw: building"; build_gtest; }
[[ -d "$prefix/include/CLI" ]] || add_cli11
echo "Qt/GoogleTest for mingw ready in $((SECONDS - start)) s" >&2
echo "$prefix"
