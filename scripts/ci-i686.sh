#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the core and its tests for 32-bit x86 (-m32 -march=i686) and runs
# them, so that the search kernels build and are chosen at run time there too.
# GoogleTest is built from Debian's sources for i686 in the same folder, since
# libgtest-dev ships amd64 libraries only. Usage: scripts/ci-i686.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p "${1:-build-i686}"
build=$(realpath "${1:-build-i686}")
flags="-m32 -march=i686"

cmake -S /usr/src/googletest -B "$build/googletest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" -DCMAKE_INSTALL_PREFIX="$build/googletest-i686"
cmake --build "$build/googletest" --parallel
cmake --install "$build/googletest" >/dev/null

cmake -S . -B "$build/murlind" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_PREFIX_PATH="$build/googletest-i686" -DMURLIND_BUILD_UI=OFF -DMURLIND_BUILD_CLI=OFF
cmake --build "$build/murlind" --parallel --target core_tests
# Byte 4 of an ELF header is its class: 1 for 32-bit.
[[ $(od -An -tx1 -j4 -N1 "$build/murlind/tests/core/core_tests") == " 01" ]] || { echo "core_tests is not 32-bit"; exit 1; }
"$build/murlind/tests/core/core_tests" --gtest_brief=1
