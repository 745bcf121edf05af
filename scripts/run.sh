#!/usr/bin/env bash
# Starts the product: the local service in the background (stopped again on
# exit), then the desktop window when a display is available, otherwise the
# browser address of the interface that the service serves.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/dev-secrets.sh
scripts/dev-keys.sh
SERVICE_BIN=build/release/service/vireo-service
port=${VIREO_SERVICE_PORT:-6590}
"$SERVICE_BIN" serve --port "$port" &
service_pid=$!
trap 'kill "$service_pid" 2>/dev/null; wait "$service_pid" 2>/dev/null || true' EXIT
trap 'exit 0' INT TERM

# The first start builds the database, which takes a few seconds.
for _ in $(seq 1 1200); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  kill -0 "$service_pid" 2>/dev/null || { echo "run: the service did not start" >&2; exit 1; }
  sleep 0.1
done

HOST_BIN=build/release/host/vireo
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -x $HOST_BIN ]]; then
  # Without a session bus the accessibility bridge would stall the window's start.
  [[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]] || export NO_AT_BRIDGE=1
  "$HOST_BIN"
  exit $?
fi
echo "No display: open the interface in a browser at http://127.0.0.1:$port/"
wait "$service_pid"
