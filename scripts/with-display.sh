#!/usr/bin/env bash
# Runs a command with a working X display: the current one when it answers,
# else a private Xvfb with Mesa's software renderer (llvmpipe), so rendering
# tests and screenshots work on machines without a screen or a GPU.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi
display_works() {
  [ -n "${DISPLAY:-}" ] || return 1
  if command -v xdpyinfo >/dev/null 2>&1; then xdpyinfo >/dev/null 2>&1; return; fi
  if command -v glxinfo >/dev/null 2>&1; then glxinfo -B >/dev/null 2>&1; return; fi
  return 0
}
if display_works; then
  exec "$@"
fi
export LIBGL_ALWAYS_SOFTWARE=1
export GALLIUM_DRIVER=llvmpipe
exec xvfb-run -a -s "-screen 0 1280x720x24" "$@"
