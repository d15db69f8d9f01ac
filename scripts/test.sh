#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Мурлинд and runs every test. Usage: scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
