#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test (CTest prints the summary last).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs="$(nproc)"
export CCACHE_BASEDIR="$(dirname "$PWD")"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"

# Extra stages with builds of their own (sanitizers, fuzzing), each a script of its own.
for stage in scripts/stages/*.sh; do
    [ -e "$stage" ] || continue
    echo "== $(basename "$stage")"
    bash "$stage"
done

ctest --test-dir build --output-on-failure -j"$jobs"
