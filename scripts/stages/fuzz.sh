#!/usr/bin/env bash
# Builds the state fuzzer with clang and runs it for about a minute from the seed documents, then
# for about a minute more on inputs up to the 1 MiB document cap, where an input that takes too
# long counts as a failure. Any crash, sanitizer report, time-out or out-of-range parameter value
# fails the stage.
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! command -v clang++-14 >/dev/null 2>&1; then
    echo "clang++-14 not found: state fuzzing skipped"
    exit 0
fi

jobs="${HISSGARDEN_JOBS:-$(nproc)}"
seconds="${HISSGARDEN_FUZZ_SECONDS:-60}"
large_seconds="${HISSGARDEN_FUZZ_LARGE_SECONDS:-60}"
cap=1048576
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

# Seeds at the size of the cap: dense in references, in elements, in attributes, deeply nested,
# plain; and settings files.
repeat() { # piece count ('|' and '\' not allowed in the piece)
    printf '%*s' "$2" '' | sed "s| |$(printf '%s' "$1" | sed 's/&/\\&/g')|g"
}
wrap() { # the framework's binary XML wrapper around the text in a file, in place
    local n
    n=$(wc -c <"$1")
    {
        printf '\x56\x43\x32\x21'
        printf "\\x$(printf %02x $((n & 255)))\\x$(printf %02x $((n >> 8 & 255)))\\x$(printf %02x $((n >> 16 & 255)))\\x$(printf %02x $((n >> 24 & 255)))"
        cat "$1"
        printf '\0'
    } >"$1.wrapped"
    mv "$1.wrapped" "$1"
}
large="$work/large-seeds"
mkdir -p "$large" "$work/large-corpus"
head='<?xml version="1.0" encoding="UTF-8"?> <crv><metadata/><program GAIN="0.5" TONE="0.25"/><filedata name="'
references="$(repeat '&amp;' 256)"
{ printf '%s' "$head"; repeat '&amp;' $(((cap - 200) / 5)); printf '" id="0" hash="0"/></crv>'; } >"$large/references-in-one-value"
{ printf '%sx" id="0" hash="0"/><bulk' "$head"; for i in $(seq 800); do printf ' r%d="%s"' "$i" "$references"; done; printf '/></crv>'; } >"$large/references"
element="<e v=\"$(repeat n 4000)\"/>"
{ printf '%sx" id="0" hash="0"/>' "$head"; for i in $(seq 252); do printf '%s' "$element"; done; printf '</crv>'; } >"$large/elements"
{ printf '%s' "$head"; repeat 'plain text ' $(((cap - 200) / 11)); printf '" id="0" hash="0"/></crv>'; } >"$large/plain"
program='<?xml version="1.0" encoding="UTF-8"?> <crv><metadata/><program GAIN="0.5"'
{ printf '%s' "$program"; repeat ' a=""' $(((cap - 200) / 5)); printf '/><filedata name="x" id="0" hash="0"/></crv>'; } >"$large/repeated-attributes"
{ printf '%s' "$program"; for i in $(seq 999999 -1 920000); do printf ' z%d=""' "$i"; done; printf '/><filedata/></crv>'; } >"$large/unique-attributes"
for seed in "$large"/*; do wrap "$seed"; done
{ printf 'PROP\xa0\x86\x01\x00'; for i in $(seq 100000); do printf 'K%d\0%s\0' "$i" 1; done; } >"$large/settings-binary-keys"
{ printf '<PROPERTIES><VALUE name="SLIDER_STYLE" val="1"/><VALUE name="x"'; for i in $(seq 800); do printf ' r%d="%s"' "$i" "$references"; done; printf '/></PROPERTIES>'; } >"$large/settings-references"
{ printf '<PROPERTIES>'; repeat '<a>' 100000; repeat '</a>' 100000; printf '</PROPERTIES>'; } >"$large/settings-nested"

(cd "$work" && "$OLDPWD/$fuzzer" -artifact_prefix="$OLDPWD/build-fuzz/artifacts/" -max_total_time="$large_seconds" -max_len="$cap" -len_control=0 -timeout=10 -rss_limit_mb=2048 \
    -dict="$OLDPWD/tests/fuzz/state.dict" -print_final_stats=1 large-corpus "$large")

# Every input kept, and every input that once broke the parser, replayed once more: the
# parameter check runs after each of them.
(cd "$work" && "$OLDPWD/$fuzzer" -runs=0 corpus "$OLDPWD/tests/fuzz/seeds" "$OLDPWD/tests/fuzz/regressions" >/dev/null 2>&1) \
    || { echo "replaying the corpus failed"; exit 1; }
echo "state fuzzing: $(ls "$work/corpus" | wc -l) inputs kept, $(ls "$work/large-corpus" | wc -l) at up to 1 MiB, no failure"
