#!/usr/bin/env bash
# Builds the VST3 bundle and the host thread tests with ThreadSanitizer and runs them; any
# reported race fails the stage. The tests attach the plug-in's editor, so they run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/../.."

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$PWD")}"

cmake -S tests/host/tsan -B build/tsan-host -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/tsan-host -j"${HISSGARDEN_JOBS:-$(nproc)}"

# Address-space randomisation can collide with the sanitizer's fixed shadow mapping: run without it.
run=()
if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
    run=(setarch "$(uname -m)" -R)
fi

HISSGARDEN_X_SERVER=1 TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}" "${run[@]}" \
    xvfb-run -a -s "-screen 0 1280x1024x24" build/tsan-host/host_thread_tsan
