#!/usr/bin/env bash
# Runs the test in which a SAVE loop is killed at random moments while other processes build
# instances and save as, for many more rounds than CI does (300 there).
# Usage: scripts/killed-saves.sh [rounds]   (default 3000; needs a build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."

tests="build/tests/state_tests"
[ -x "$tests" ] || { echo "build the tests first: cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build" >&2; exit 1; }

HISSGARDEN_KILLED_SAVE_ROUNDS="${1:-3000}" "$tests" --gtest_filter='PresetFolderProcesses.SavesKilledAtRandomWhileOthersScanAndSaveAs'
