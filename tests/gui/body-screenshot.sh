#!/usr/bin/env bash
# Shows the Standalone app in a virtual X server (through standalone-smoke.sh) and checks that its
# screenshot holds the whole editor body: the knob faces and the MASTER title bar (SECONDARY_COLOUR)
# spread over both columns, and the filter band and knob arcs (COMPLIMENTARY_COLOUR) are drawn.
# Usage: body-screenshot.sh <Standalone executable> <screenshot.png>
set -euo pipefail

app="$1"
shot="$2"

status=0
bash "$(dirname "$0")/standalone-smoke.sh" "$app" "$shot" || status=$?
[ "$status" -eq 0 ] || exit "$status"

# Pixels of one colour (3 % tolerance) as white on black.
measure()
{
    convert "$shot" -alpha off -fuzz 3% -fill black +opaque "$1" -fill white -opaque "$1" "${@:2}" info:
}

fail()
{
    echo "FAIL: $* (screenshot: $shot)"
    exit 1
}

secondary='#FFEFC9'
complimentary='#156937'

count="$(measure "$secondary" -format '%[fx:round(mean*w*h)]')"
read -r width height left top <<<"$(measure "$secondary" -trim -format '%w %h %X %Y')"
echo "$secondary: $count pixels within ${width}x${height} at ${left},${top}"

# At the default size the title bar alone is 141 x 30 and the Tone knob's face stands about
# 430 pixels left of the title bar's right end; the faces of Attack and Release about 230 below its top.
[ "$count" -ge 3000 ] || fail "the MASTER title bar or the knob faces are missing"
[ "$width" -ge 400 ] || fail "the body's colours span only $width pixels: a column is missing"
[ "$height" -ge 200 ] || fail "the body's colours span only $height pixels in height"

count="$(measure "$complimentary" -format '%[fx:round(mean*w*h)]')"
echo "$complimentary: $count pixels"
[ "$count" -ge 200 ] || fail "no filter band or knob arcs"

echo "OK: body shown"
