#!/usr/bin/env bash
# Installs what is needed, builds the plug-in, installs the VST3 bundle into ~/.vst3 and starts
# the Standalone app when a display is available.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

export CCACHE_BASEDIR="$(dirname "$PWD")"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"${HISSGARDEN_JOBS:-$(nproc)}" --target HissGarden_VST3 HissGarden_Standalone

artefacts=build/HissGarden_artefacts/Release
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/HissGarden.vst3"
cp -r "$artefacts/VST3/HissGarden.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/HissGarden.vst3"

if [ -n "${DISPLAY:-}" ]; then
    exec "$artefacts/Standalone/HissGarden"
else
    echo "No display: not starting the Standalone app ($artefacts/Standalone/HissGarden)."
fi
