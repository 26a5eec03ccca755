#!/usr/bin/env bash
# Runs a window test program on a virtual X server under a window manager (openbox), which hands
# out the focus and places windows as a desktop does; the other window tests run without one.
# Usage: under-window-manager.sh <test program> [arguments...]
set -euo pipefail

if [ -z "${HISSGARDEN_IN_XVFB:-}" ]; then
    for tool in xvfb-run xauth openbox xprop; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
            exit 77
        fi
    done

    HISSGARDEN_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true' EXIT

# The window manager announces itself on the root window once it manages the screen.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done

if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
    echo "the window manager did not start" >&2
    exit 1
fi

"$@"
