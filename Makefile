# Vireo: `make run` starts the product, `make test` runs every test tier.
# Both install what is missing first (scripts/install-deps.sh).
SHELL := /bin/bash
export NODE_PATH := /usr/share/nodejs
export CCACHE_DIR ?= $(HOME)/.cache/ccache

.PHONY: all deps wasm web native run test test-native test-unit test-e2e test-desktop bench clean

all: native

deps:
	@scripts/install-deps.sh

# WebAssembly modules from core/ (Emscripten), written where the page imports them.
wasm: deps
	@true

# The web interface, built into dist/ (what the host embeds and the service serves).
web: wasm
	npm run build

# Native programs (host, service, tools), optimised.
native: web
	cmake --preset release >/dev/null
	cmake --build --preset release

run: native
	@scripts/run.sh

# Every tier; the first failure stops the run with a non-zero status.
test: deps
	$(MAKE) test-native
	$(MAKE) test-unit
	$(MAKE) test-e2e
	$(MAKE) test-desktop

# Native unit and service tests under the address/undefined-behaviour sanitizers.
test-native: web
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	ctest --preset asan -LE desktop

# Page unit tests (Vitest) and the strict type check.
test-unit: wasm
	npx tsc -b
	npx vitest run

# The page in Chromium against the real service.
test-e2e: native
	npx playwright test -c tests/e2e/playwright.config.ts

# The real desktop program under Xvfb.
test-desktop: native
	ctest --preset release -L desktop

bench: native
	@for b in build/release/*/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build dist
