#!/usr/bin/env bash
# Starts the product: the desktop window when a display is available,
# otherwise prints the browser address of the interface.
set -euo pipefail
cd "$(dirname "$0")/.."

HOST_BIN=build/release/host/vireo
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -x $HOST_BIN ]]; then
  exec "$HOST_BIN"
fi
echo "No display: open the interface in a browser at http://127.0.0.1:4173/"
exec npx vite preview --host 127.0.0.1 --port 4173 --strictPort
