#!/usr/bin/env bash
# Builds the panic race test with ThreadSanitizer and runs it; any reported race fails the stage.
set -euo pipefail
cd "$(dirname "$0")/../.."

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$PWD")}"

cmake -S tests/processor/tsan -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/tsan -j"${HISSGARDEN_JOBS:-$(nproc)}"

# Address-space randomisation can collide with the sanitizer's fixed shadow mapping: run without it.
run=()
if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
    run=(setarch "$(uname -m)" -R)
fi

TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}" "${run[@]}" build/tsan/panic_race_tsan
