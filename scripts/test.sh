#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test (CTest prints the summary last),
# then validates the built VST3 with pluginval as a host would load it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# Every core by default; HISSGARDEN_JOBS=<n> keeps the builds and the tests to n at a time (a
# shared machine). The stages read it too.
jobs="${HISSGARDEN_JOBS:-$(nproc)}"
export HISSGARDEN_JOBS="$jobs"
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

# pluginval at its highest strictness, editor tests included, under a plain virtual X server
# (no window manager, as on CI machines and many headless hosts). It runs twice: with no preset,
# and with two presets, so that the host's program list and program parameter are validated too.
pluginval="../shared/tools/pluginval/pluginval"
bundle="build/HissGarden_artefacts/Release/VST3/HissGarden.vst3"

if [ ! -x "$pluginval" ]; then
    if [ -n "${CI:-}" ]; then
        echo "pluginval not found at $pluginval" >&2
        exit 1
    fi
    echo "pluginval not found at $pluginval: plug-in validation skipped"
    exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A preset file as the plug-in writes it: the framework's binary XML wrapper around the document.
write_preset()
{
    local file="$1" tone="$2" text length
    text="<?xml version=\"1.0\" encoding=\"UTF-8\"?> <crv><metadata name=\"HissGarden\" version=\"1.0.0\" company=\"Corvane\"/><program TONE=\"$tone\"/><filedata/></crv>"
    length=$(( ${#text} + 1 ))
    {
        printf '\x56\x43\x32\x21'
        printf "\\x$(printf %02x $(( length & 255 )))\\x$(printf %02x $(( (length >> 8) & 255 )))\\x00\\x00"
        printf '%s\0' "$text"
    } > "$file"
}

validate()
{
    local name="$1" home="$work/$1" started status=0
    mkdir -p "$home"
    [ "$name" = "two-presets" ] && {
        local presets="$home/.config/Application Support/Corvane/HissGarden/presets"
        mkdir -p "$presets"
        write_preset "$presets/Alpha.crvhgpreset" 0.25
        write_preset "$presets/Beta.crvhgpreset" 0.75
    }

    echo "== pluginval ($name)"
    started=$SECONDS
    HOME="$home" xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$pluginval" --strictness-level 10 --validate "$bundle" >"$work/$name.log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        cat "$work/$name.log"
        echo "pluginval ($name) failed with exit code $status" >&2
        exit 1
    fi
    echo "pluginval ($name): SUCCESS in $(( SECONDS - started )) s"
}

validate no-presets
validate two-presets
