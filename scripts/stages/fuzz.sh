#!/usr/bin/env bash
# Builds the state fuzzer with clang and runs it for about a minute from the seed documents.
# Any crash, sanitizer report or out-of-range parameter value fails the stage.
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! command -v clang++-14 >/dev/null 2>&1; then
    echo "clang++-14 not found: state fuzzing skipped"
    exit 0
fi

jobs="$(nproc)"
seconds="${HISSGARDEN_FUZZ_SECONDS:-60}"
export CCACHE_BASEDIR="$(dirname "$PWD")"

cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build build-fuzz -j"$jobs"

fuzzer="build-fuzz/state_fuzzer_artefacts/Release/state_fuzzer"
[ -x "$fuzzer" ] || { echo "state_fuzzer was not built"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/home"
export HOME="$work/home"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
symbolizer="$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)"
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="$symbolizer"

# New inputs go to the scratch corpus; the seeds in the repository stay as they are.
mkdir -p build-fuzz/artifacts
(cd "$work" && "$OLDPWD/$fuzzer" -artifact_prefix="$OLDPWD/build-fuzz/artifacts/" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -dict="$OLDPWD/tests/fuzz/state.dict" -print_final_stats=1 corpus "$OLDPWD/tests/fuzz/seeds")

# Every input kept, and every input that once broke the parser, replayed once more: the
# parameter check runs after each of them.
(cd "$work" && "$OLDPWD/$fuzzer" -runs=0 corpus "$OLDPWD/tests/fuzz/seeds" "$OLDPWD/tests/fuzz/regressions" >/dev/null 2>&1) \
    || { echo "replaying the corpus failed"; exit 1; }
echo "state fuzzing: $(ls "$work/corpus" | wc -l) inputs kept, no failure"
