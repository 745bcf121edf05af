#!/usr/bin/env bash
# Serves the built interface for the browser end-to-end tests on the given port.
set -euo pipefail
cd "$(dirname "$0")/.."
exec npx vite preview --host 127.0.0.1 --port "$1" --strictPort
