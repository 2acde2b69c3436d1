#!/usr/bin/env bash
# Sets up the machine (once), builds the game and starts it in a window.
# Extra arguments go to the game, e.g. scripts/play.sh --level 3.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAME_TESTS=OFF -DGAME_BENCH=OFF >/dev/null
cmake --build "$build" --target game
exec "$build/src/game" "$@"
