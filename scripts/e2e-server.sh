#!/usr/bin/env bash
# Runs the service for the browser end-to-end tests on the given port, with a
# fresh data folder (emptied at every start), serving the built interface.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:?usage: scripts/e2e-server.sh PORT}

scripts/dev-secrets.sh
scripts/dev-keys.sh
bin=${VIREO_SERVICE_BIN:-build/release/service/vireo-service}
[[ -x $bin ]] || { echo "e2e-server: $bin is missing; run make native" >&2; exit 1; }

data=build/e2e-service-data-$port
rm -rf "$data"
mkdir -p "$data"
# VIREO_E2E_WEB_ROOT serves another build of the interface than dist/.
exec "$bin" serve --port "$port" --data-dir "$data" --web-root "${VIREO_E2E_WEB_ROOT:-dist}" --log-requests 0
