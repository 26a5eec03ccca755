#!/usr/bin/env bash
# Starts the Standalone app as a user would, with HOME in a temporary folder, in one of these cases:
#   no-display       DISPLAY unset, then pointing at a display that does not exist: the app says
#                    that no display is available and ends with a non-zero status.
#   nested-xml       its settings file holds 100 000 nested elements;
#   nested-binary    the same in the binary form, inside the audio setup's value: the app sets the
#                    file aside, starts with its defaults, shows its window, quits cleanly and
#                    writes a new settings file that passes the checks.
#   valid            a small settings file that passes the checks is read and kept.
#   empty            a settings file of no bytes counts as missing: not set aside, no message, and a
#                    new one is written at quit.
#   sigint, sigterm, sighup
#                    no settings file; the app is stopped with that signal (as Ctrl-C in a terminal,
#                    a system's stop, or the terminal closing): the plug-in's state is saved as
#                    closing the window does.
#   pipe, folder     a named pipe, or a folder, in place of the settings file: never opened, left as
#                    it is; the app says so, starts with its defaults and quits cleanly.
#   stuck            (third argument: the shim that sticks the message thread) the message thread
#                    gets stuck once the window shows: a first SIGINT cannot be served, a SIGTERM then
#                    ends the app at once, with the plug-in's state saved.
#   unmovable-folder, unmovable-readonly
#                    a settings file that fails the checks cannot be set aside (a folder in the
#                    way, or a read-only ~/.config): the app says so on stderr and what the user
#                    can do, leaves the file as it is and still starts with its defaults.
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
stop_signal=INT
without_override=()
expected_status=0
stuck_when=""
shim=""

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
    empty)
        : >"$settings" ;;
    sigint)
        stop_signal=INT ;;
    sigterm)
        stop_signal=TERM ;;
    sighup)
        stop_signal=HUP ;;
    pipe)
        mkfifo "$settings" ;;
    folder)
        mkdir "$settings"
        echo "kept" >"$settings/inside" ;;
    stuck)
        [ -f "${3:-}" ] || { echo "stuck: the shim is missing" >&2; exit 2; }
        shim="$3"
        stuck_when="$home/stuck"
        expected_status=143 ;;
    unmovable-folder)
        python3 -c 'import sys; sys.stdout.write("<PROPERTIES><VALUE name=\"audioSetup\">" + "<a>" * 100000)' >"$settings"
        mkdir -p "$rejected"
        echo "kept" >"$rejected/inside" ;;
    unmovable-readonly)
        # Root writes into a read-only folder by its capability to override file permissions. The
        # app then runs as the same user without that capability (and without the one that reads
        # past permissions), not as another user, who could not reach a build in a private home
        # such as /root.
        probe="$home/probe"
        mkdir "$probe"
        chmod a-w "$probe"
        if touch "$probe/file" 2>/dev/null; then
            command -v setpriv >/dev/null || { echo "SKIP: setpriv is not installed"; exit 77; }
            without_override=(setpriv --inh-caps=-dac_override,-dac_read_search
                                      --bounding-set=-dac_override,-dac_read_search --)
            if ! "${without_override[@]}" true || "${without_override[@]}" touch "$probe/other" 2>/dev/null; then
                echo "SKIP: the capability to write into read-only folders cannot be dropped here"
                exit 77
            fi
        fi
        chmod u+w "$probe"
        rm -rf "$probe"
        python3 -c 'import sys; sys.stdout.write("<PROPERTIES><VALUE name=\"audioSetup\">" + "<a>" * 100000)' >"$settings"
        trap 'chmod u+w "$home/.config"; rm -rf "$home"' EXIT ;;
    *)
        echo "unknown case $case" >&2
        exit 2 ;;
esac
[ -f "$settings" ] && cp "$settings" "$home/original"
if [ "$case" = "unmovable-readonly" ]; then
    chmod a-w "$home/.config"
fi

# The app in a virtual X server of its own: shows its window, then quits on the signal given. With
# a file to create, its message thread gets stuck then: a first signal (SIGINT) is left unserved,
# and a second one (SIGTERM) must end the app.
cat >"$home/run.sh" <<'EOF'
LD_PRELOAD="$5" HISSGARDEN_STUCK_WHEN="$4" "$1" >"$2" 2>&1 &
pid=$!
for _ in $(seq 1 120); do
    xdotool search --onlyvisible --name '^HissGarden$' >/dev/null 2>&1 && break
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; echo "exited early with status $?" >>"$2"; exit 3; }
    sleep 0.25
done
xdotool search --onlyvisible --name '^HissGarden$' >/dev/null 2>&1 || { kill -KILL "$pid"; echo "no window" >>"$2"; exit 4; }
sleep 1
tries=80
if [ -n "$4" ]; then
    touch "$4"
    sleep 1
    kill -INT "$pid"
    sleep 2
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; echo "the stuck app ended at the first signal (status $?)" >>"$2"; exit 6; }
    kill -TERM "$pid"
    tries=12
else
    kill -"$3" "$pid"
fi
for _ in $(seq 1 "$tries"); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
done
kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; echo "did not quit" >>"$2"; exit 5; }
wait "$pid"
EOF

status=0
HOME="$home" "${without_override[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" bash "$home/run.sh" "$app" "$log" "$stop_signal" "$stuck_when" "$shim" || status=$?
[ "$status" -eq "$expected_status" ] || fail "the app did not start, show its window and quit as asked (status $status)"

case "$case" in
    valid)
        [ ! -e "$rejected" ] || fail "a settings file that passes the checks was set aside"
        grep -q 'name="shouldMuteInput" val="0"' "$settings" || fail "the settings read at start were not kept" ;;
    empty|sigint|sigterm|sighup|stuck)
        [ ! -e "$rejected" ] || fail "a settings file was set aside"
        ! grep -q "failed the checks" "$log" || fail "the app reported a settings file that failed the checks"
        [ -s "$settings" ] || fail "no settings file was written when the app quit"
        grep -q 'name="filterState"' "$settings" || fail "the plug-in's state was not saved when the app quit ($case)" ;;
    pipe|folder)
        grep -q "is not a regular file" "$log" || fail "the app did not say that the settings file is not a regular file"
        [ ! -e "$rejected" ] || fail "the settings file was set aside"
        if [ "$case" = "pipe" ]; then
            [ -p "$settings" ] || fail "the pipe was not left as it was"
        else
            [ -d "$settings" ] && [ "$(cat "$settings/inside")" = "kept" ] || fail "the folder was not left as it was"
        fi ;;
    unmovable-*)
        grep -q "failed the checks and could not be moved" "$log" || fail "the app did not say that the settings file could not be set aside"
        grep -q "remove or move that file yourself" "$log" || fail "the app did not say what the user can do"
        cmp -s "$settings" "$home/original" || fail "the settings file that could not be set aside was changed"
        [ "$case" = "unmovable-readonly" ] || [ "$(cat "$rejected/inside")" = "kept" ] || fail "the folder in the way was changed" ;;
    *)
        [ -e "$rejected" ] || fail "the settings file that failed the checks was not set aside"
        cmp -s "$rejected" "$home/original" || fail "the file set aside differs from the user's file"
        [ -e "$settings" ] || fail "no new settings file was written at quit"
        [ "$(stat -c %s "$settings")" -lt 65536 ] || fail "the new settings file is not the app's own"
        grep -q "<PROPERTIES>" "$settings" || fail "the new settings file is not a properties file" ;;
esac
echo "OK"
