#!/usr/bin/env bash
# Unpacks Debian's libsodium source package (Debian's patches applied) into
# build/libsodium/src for the WebAssembly build. The version matches the native
# libsodium-dev; the upstream tarball must have the SHA-256 below.
# Does nothing when that tree is already in place.
set -euo pipefail
cd "$(dirname "$0")/.."

VERSION=1.0.18-1+deb12u1
ORIG=libsodium_1.0.18.orig.tar.gz
ORIG_SHA256=d59323c6b712a1519a5daf710b68f5e7fde57040845ffec53850911f10a5d4f4

dest=build/libsodium
stamp="$dest/src/.vireo-source"
want="$VERSION $ORIG_SHA256"
[[ -f $stamp && "$(cat "$stamp")" == "$want" ]] && exit 0

echo "[libsodium] unpacking the Debian source package $VERSION"
rm -rf "$dest/src" "$dest/download"
mkdir -p "$dest/download"
(cd "$dest/download" && apt-get source --download-only -qq "libsodium=$VERSION" >/dev/null 2>&1) || {
  echo "[libsodium] apt-get source libsodium=$VERSION failed: is there a deb-src entry (scripts/install-deps.sh)?" >&2
  exit 1
}
if ! echo "$ORIG_SHA256  $dest/download/$ORIG" | sha256sum --check --status; then
  echo "[libsodium] $ORIG does not have the expected SHA-256; not using it" >&2
  exit 1
fi
# dpkg-source checks every file against the .dsc and applies Debian's patches.
# (apt has already checked the .dsc against the signed archive index.)
if ! dpkg-source --no-copy -x "$dest/download/libsodium_${VERSION}.dsc" "$dest/src" >"$dest/dpkg-source.log" 2>&1; then
  cat "$dest/dpkg-source.log" >&2
  exit 1
fi
echo "$want" > "$stamp"
