#!/usr/bin/env bash
# Builds the Linux installer from a built host (a self-extracting shell script
# that installs for the current user), signs it and writes latest.json.
#
#   scripts/release.sh [BUILD_DIR] [OUT_DIR]   (defaults: build/release build/updates)
#
# The signing and manifest settings are those of scripts/release-publish.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build=${1:-$root/build/release}
out=${2:-$root/build/updates}

host=$build/host/vireo
[[ -x $host ]] || { echo "release: no host program at $host (make native)" >&2; exit 1; }
version=$(sed -n 's/^project(vireo VERSION \([0-9][^ )]*\).*/\1/p' "$root/CMakeLists.txt")
[[ -n $version ]] || { echo "release: version not found in CMakeLists.txt" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
install -m 755 "$host" "$stage/vireo"
strip --strip-unneeded "$stage/vireo" 2>/dev/null || true
install -m 644 "$root/public/logo.png" "$stage/vireo.png"
tar -czf "$stage/payload.tar.gz" -C "$stage" vireo vireo.png

header=$stage/header.sh
header_lines=$(wc -l <"$root/scripts/release-installer-header.sh")
sed -e "s/@VERSION@/$version/g" -e "s/@PAYLOAD_LINE@/$((header_lines + 1))/" \
  "$root/scripts/release-installer-header.sh" >"$header"
installer=$stage/vireo-$version-linux-x86_64.run
cat "$header" "$stage/payload.tar.gz" >"$installer"
chmod 755 "$installer"

"$root/scripts/release-publish.sh" "$installer" "$version" "$out"
