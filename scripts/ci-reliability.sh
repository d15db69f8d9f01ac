#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# needs: cmake ninja-build clang libclang-rt-14-dev valgrind libgtest-dev
# The reliability steps of CI: each libFuzzer target runs for a while from the
# seed corpus (about half a minute each), then the core tests run under
# valgrind. Installs nothing. Usage: scripts/ci-reliability.sh
# MURLIND_FUZZ_SECONDS sets each target's run (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz_seconds=${MURLIND_FUZZ_SECONDS:-30}

echo "== fuzzing the phrase file and the word search (${fuzz_seconds} s per target)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DMURLIND_BUILD_FUZZ=ON -DMURLIND_BUILD_UI=OFF -DMURLIND_BUILD_TESTS=OFF
cmake --build build-fuzz --parallel
artifacts=build-fuzz/artifacts
mkdir -p "$artifacts"
for target in load roundtrip search; do
  # New inputs go to a scratch corpus; the seeds in the tree stay as they are.
  scratch=$(mktemp -d)
  echo "-- ${target}_fuzzer"
  if ! build-fuzz/fuzz/${target}_fuzzer -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/${target}-" "$scratch" tests/fuzz_corpus; then
    echo "${target}_fuzzer found a failing input; it is kept in $artifacts"
    rm -rf "$scratch"
    exit 1
  fi
  rm -rf "$scratch"
done

echo "== core tests under valgrind"
cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMURLIND_BUILD_UI=OFF
cmake --build build-rel --parallel --target core_tests
valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect -q \
  build-rel/tests/core/core_tests
