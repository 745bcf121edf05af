#!/usr/bin/env bash
# Browser test of the panel error boundary: builds the interface with the
# panel fault switch into its own folder (never dist/) and runs the
# panel-crash browser test against it. Usage: scripts/e2e-panel-fault.sh [PORT]
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-4174}
out=build/e2e-web-panel-fault
VITE_PANEL_FAULT_SWITCH=1 npx vite build --outDir "$out" --emptyOutDir >/dev/null
VIREO_E2E_PANEL_FAULT=1 VIREO_E2E_WEB_ROOT="$out" VIREO_E2E_PORT="$port" \
  npx playwright test -c tests/e2e/playwright.config.ts settings.spec.ts -g 'fails to render'
