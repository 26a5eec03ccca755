#!/usr/bin/env bash
# Starts the Standalone app as a user would, with HOME in a temporary folder, in one of these cases:
#   no-display       DISPLAY unset, then pointing at a display that does not exist: the app says
#                    that no display is available and ends with a non-zero status.
#   nested-xml       its settings file holds 100 000 nested elements;
#   nested-binary    the same in the binary form, inside the audio setup's value: the app sets the
#                    file aside, starts with its defaults, shows its window, quits cleanly and
#                    writes a new settings file that passes the checks.
#   valid            a small settings file that passes the checks is read and kept.
# Usage: standalone-start.sh <Standalone executable> <case>
set -euo pipefail

app="$1"
case="$2"

home="$(mktemp -d "${TMPDIR:-/tmp}/hissgarden-home-XXXXXX")"
trap 'rm -rf "$home"' EXIT
settings="$home/.config/HissGarden.settings"
rejected="$settings.rejected"
log="$home/app.log"

fail()
{
    echo "FAIL ($case): $*"
    echo "--- app output:"
    cat "$log" 2>/dev/null || true
    exit 1
}

if [ "$case" = "no-display" ]; then
    for display in "" ":$(( 200 + RANDOM % 100 ))"; do
        status=0
        if [ -z "$display" ]; then
            env -u DISPLAY HOME="$home" timeout 30 "$app" >"$log" 2>&1 || status=$?
        else
            [ -e "/tmp/.X11-unix/X${display#:}" ] && continue
            HOME="$home" DISPLAY="$display" timeout 30 "$app" >"$log" 2>&1 || status=$?
        fi
        echo "DISPLAY='$display': exit status $status"
        [ "$status" -ne 0 ] || fail "the app succeeded without a display"
        [ "$status" -lt 124 ] || fail "the app was killed or hung (status $status)"
        grep -q "no display available" "$log" || fail "the app did not say that no display is available"
    done
    echo "OK"
    exit 0
fi

for tool in xvfb-run xauth xdotool python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
        exit 77
    fi
done

mkdir -p "$(dirname "$settings")"

case "$case" in
    nested-xml)
        python3 -c 'import sys; sys.stdout.write("<PROPERTIES><VALUE name=\"audioSetup\">" + "<a>" * 100000)' >"$settings" ;;
    nested-binary)
        # The framework's binary form: "PROP", the number of values, then keys and values as
        # zero-terminated text.
        python3 -c '
import struct, sys
value = b"<DEVICESETUP>" + b"<a>" * 100000
sys.stdout.buffer.write(b"PROP" + struct.pack("<i", 1) + b"audioSetup\0" + value + b"\0")' >"$settings" ;;
    valid)
        printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<PROPERTIES>' '  <VALUE name="shouldMuteInput" val="0"/>' '</PROPERTIES>' >"$settings" ;;
    *)
        echo "unknown case $case" >&2
        exit 2 ;;
esac
cp "$settings" "$home/original"

# The app in a virtual X server of its own: shows its window, then quits on SIGINT.
cat >"$home/run.sh" <<'EOF'
"$1" >"$2" 2>&1 &
pid=$!
for _ in $(seq 1 120); do
    xdotool search --onlyvisible --name '^HissGarden$' >/dev/null 2>&1 && break
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; echo "exited early with status $?" >>"$2"; exit 3; }
    sleep 0.25
done
xdotool search --onlyvisible --name '^HissGarden$' >/dev/null 2>&1 || { kill -KILL "$pid"; echo "no window" >>"$2"; exit 4; }
sleep 1
kill -INT "$pid"
for _ in $(seq 1 80); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
done
kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; echo "did not quit" >>"$2"; exit 5; }
wait "$pid"
EOF

status=0
HOME="$home" xvfb-run -a -s "-screen 0 1280x1024x24" bash "$home/run.sh" "$app" "$log" || status=$?
[ "$status" -eq 0 ] || fail "the app did not start, show its window and quit cleanly (status $status)"

if [ "$case" = "valid" ]; then
    [ ! -e "$rejected" ] || fail "a settings file that passes the checks was set aside"
    grep -q 'name="shouldMuteInput" val="0"' "$settings" || fail "the settings read at start were not kept"
else
    [ -e "$rejected" ] || fail "the settings file that failed the checks was not set aside"
    cmp -s "$rejected" "$home/original" || fail "the file set aside differs from the user's file"
    [ -e "$settings" ] || fail "no new settings file was written at quit"
    [ "$(stat -c %s "$settings")" -lt 65536 ] || fail "the new settings file is not the app's own"
    grep -q "<PROPERTIES>" "$settings" || fail "the new settings file is not a properties file"
fi
echo "OK"
