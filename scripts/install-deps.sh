#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian machine.
# Idempotent and quick when everything is present.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  libbrotli-dev libsodium-dev libcurl4-openssl-dev libssl-dev
  libsqlite3-dev sqlite3 nlohmann-json3-dev rapidjson-dev libgeographiclib-dev libcpp-httplib-dev libboost1.81-dev libargon2-dev libprotozero-dev
  emscripten nodejs npm
  chromium xvfb xauth x11-utils xdotool imagemagick fonts-noto-cjk fonts-dejavu-core
  libpng-dev zlib1g-dev libfreetype-dev fonts-open-sans fonts-noto-core libnetcdf-dev gmt-gshhg-low
  wrk hyperfine minisign brotli python3 fonttools python3-brotli dpkg-dev
  clang libclang-rt-dev
  libcairo2-dev
)

# Source packages (`apt-get source`): the WebAssembly build compiles libsodium
# from Debian's source package (scripts/libsodium-source.sh).
src_list=/etc/apt/sources.list.d/vireo-deb-src.sources
if [[ ! -f $src_list ]]; then
  echo "[deps] adding deb-src entries for the main component"
  cat > "$src_list" <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  apt-get update -qq
fi

missing=()
for p in "${APT_PACKAGES[@]}"; do
  # Some Node.js builds ship npm inside their nodejs package, which then
  # conflicts with Debian's npm package.
  [[ $p == npm ]] && command -v npm >/dev/null && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "[deps] installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages from the committed lock file; skipped when the lock file is unchanged.
stamp=node_modules/.vireo-lock.sha256
want=$(sha256sum package-lock.json | cut -d' ' -f1)
if [[ ! -f $stamp || "$(cat "$stamp")" != "$want" ]]; then
  echo "[deps] npm ci"
  npm ci --no-audit --no-fund --loglevel=error
  echo "$want" > "$stamp"
fi
