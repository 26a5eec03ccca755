#!/usr/bin/env bash
# Installs every system package HissGarden needs to build, test and run (Debian bookworm, as root
# or through sudo).
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config ccache patch
    juce-modules-source
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libgl-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth x11-apps x11-utils xdotool imagemagick openbox
    fonts-linuxlibertine fonts-roboto-unhinted fonts-liberation2
    # pluginval's runtime libraries (the validator itself lies beside the project, in ../shared)
    libasound2 libfreetype6 libpng16-16 libjpeg62-turbo zlib1g libflac12
    libvorbis0a libvorbisenc2 libvorbisfile3 libogg0 libbrotli1
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "Missing packages: ${missing[*]}" >&2
            echo "Installing them needs root: install sudo and allow your user to use it, or run this as root." >&2
            exit 1
        fi
        SUDO="sudo"
    fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
