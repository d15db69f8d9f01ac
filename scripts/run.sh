#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Мурлинд and starts it in a working folder of its own, run/, where its
# phrase file run/fraz.fra lives. Usage: scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel --target murlind
mkdir -p run
cd run
# As the menu entry's launcher does: an empty phrase file on the first start,
# made exclusively so that nothing already there is ever emptied.
if [[ ! -e fraz.fra && ! -L fraz.fra ]]; then
  (set -C && : >fraz.fra) 2>/dev/null || :
fi
exec ../build/ui/murlind
