# Vireo: `make run` starts the product, `make test` runs every test tier.
# Both install what is missing first (scripts/install-deps.sh).
SHELL := /bin/bash
export NODE_PATH := /usr/share/nodejs
export CCACHE_DIR ?= $(HOME)/.cache/ccache
# Paths below the checkout are hashed relative to it, so another clone of the
# repository reuses the compiled objects (the clean-clone test run included).
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

.PHONY: all deps wasm web native run test test-native test-unit test-e2e test-desktop bench release clean

all: native

deps:
	@scripts/install-deps.sh

# WebAssembly modules from core/ (Emscripten), written where the page imports them.
wasm: deps
	@scripts/dev-keys.sh
	@scripts/libsodium-source.sh
	@key="$${VIREO_PAYLOAD_PUBLIC_KEY:-$$(cat .keys/payload.pub)}"; \
	  { grep -qxF "VIREO_PAYLOAD_PUBLIC_KEY:STRING=$$key" build/wasm/CMakeCache.txt && \
	    grep -qxF "CMAKE_BUILD_TYPE:STRING=Release" build/wasm/CMakeCache.txt; } 2>/dev/null || \
	  emcmake cmake -S . -B build/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DVIREO_BUILD_TESTS=OFF -DVIREO_BUILD_BENCHMARKS=OFF -DVIREO_WITH_HOST=OFF -DVIREO_WITH_SERVICE=OFF \
	    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
	    -DVIREO_PAYLOAD_PUBLIC_KEY="$$key" >/dev/null
	cmake --build build/wasm -j2

# The web interface, built into dist/ (what the host embeds and the service serves).
web: wasm
	@scripts/dev-secrets.sh
	npm run build

# Native programs (host, service, tools), optimised.
native: web
	cmake --preset release >/dev/null
	cmake --build --preset release

run: native
	@scripts/run.sh

# Every tier; the first failure stops the run with a non-zero status.
test: deps
	@for tier in test-native test-unit test-e2e test-desktop; do \
	  start=$$(date +%s); \
	  $(MAKE) $$tier || exit $$?; \
	  echo "== $$tier took $$(( $$(date +%s) - start )) s"; \
	done

# Native unit and service tests under the address/undefined-behaviour sanitizers.
test-native: web
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	ctest --preset asan -LE desktop

# Page unit tests (Vitest) and the strict type check.
test-unit: wasm
	npm run fonts
	npx tsc -b
	npx vitest run

# The page in Chromium against the real service.
test-e2e: native
	npx playwright test -c tests/e2e/playwright.config.ts
	scripts/e2e-panel-fault.sh

# The real desktop program under Xvfb.
test-desktop: native
	ctest --preset release -L desktop

bench: native
	@for b in build/release/*/bench_*; do [ -x "$$b" ] && "$$b"; done
	@host/bench/startup.sh build/release/host/vireo build/release/host/vireo_bare_view

# The Linux installer, signed with the update key, and its release manifest,
# written to build/updates/ (see scripts/release.sh for the settings).
release: native
	@scripts/release.sh build/release build/updates

clean:
	rm -rf build dist
