#!/usr/bin/env bash
# Starts the Standalone app in a virtual X server with HOME in a temporary folder, waits for its
# window, takes a screenshot and closes the app again (SIGINT: JUCE quits its application cleanly).
# Usage: standalone-smoke.sh <Standalone executable> <screenshot.png>
set -euo pipefail

app="$1"
shot="$2"

if [ -z "${HISSGARDEN_IN_XVFB:-}" ]; then
    for tool in xvfb-run xauth xdotool import convert; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
            exit 77
        fi
    done

    home="$(mktemp -d "${TMPDIR:-/tmp}/hissgarden-home-XXXXXX")"
    trap 'rm -rf "$home"' EXIT
    mkdir -p "$(dirname "$shot")"

    status=0
    HOME="$home" HISSGARDEN_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@" || status=$?
    exit "$status"
fi

log="$(mktemp)"
"$app" >"$log" 2>&1 &
pid=$!

cleanup()
{
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$log"
}
trap cleanup EXIT

fail()
{
    echo "FAIL: $*"
    echo "--- app output:"
    cat "$log"
    exit 1
}

window=""
for _ in $(seq 1 120); do
    window="$(xdotool search --onlyvisible --name '^HissGarden$' 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the app exited before showing its window"
    sleep 0.25
done
[ -n "$window" ] || fail "no window named HissGarden appeared"

# Let the editor paint once the window is mapped.
sleep 1.5

eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $window: ${WIDTH}x${HEIGHT} at ${X},${Y}"
[ "$WIDTH" -ge 421 ] && [ "$HEIGHT" -ge 275 ] || fail "window ${WIDTH}x${HEIGHT} is smaller than the editor's minimum"

import -window "$window" "$shot" || fail "screenshot failed"
colours="$(convert "$shot" -format '%k' info:)"
echo "screenshot $shot: $colours colours"
[ "$colours" -gt 4 ] || fail "the screenshot is blank"

kill -INT "$pid"
for _ in $(seq 1 80); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
done
kill -0 "$pid" 2>/dev/null && fail "the app did not quit within 20 s"

code=0
wait "$pid" || code=$?
[ "$code" -eq 0 ] || fail "the app exited with status $code"
echo "OK"
