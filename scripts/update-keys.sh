#!/usr/bin/env bash
# The key pair that signs update installers.
#
# Keys live in $VIREO_UPDATE_KEY_DIR (default: .keys/ at the repository root,
# which git ignores): update.pub (minisign public-key file) and update.key
# (secret key). When neither exists, a development pair without a password
# is generated. A release key is configured by placing its files there, or
# by passing VIREO_UPDATE_PUBKEY to CMake and VIREO_UPDATE_SECRET_KEY to
# `make release`.
#
#   scripts/update-keys.sh                 ensure the pair exists, print its folder
#   scripts/update-keys.sh --public-base64 ensure the pair exists, print the
#                                          public-key file Base64-encoded (the
#                                          host's build setting)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${VIREO_UPDATE_KEY_DIR:-$root/.keys}"
mkdir -p "$dir"
chmod 700 "$dir"

(
  flock 9
  if [[ ! -f $dir/update.pub ]]; then
    if [[ -f $dir/update.key ]]; then
      echo "update-keys: $dir/update.key exists without update.pub; restore the public key" >&2
      exit 1
    fi
    command -v minisign >/dev/null || { echo "update-keys: minisign is not installed (scripts/install-deps.sh)" >&2; exit 1; }
    minisign -G -W -p "$dir/update.pub.tmp" -s "$dir/update.key.tmp" >/dev/null
    chmod 600 "$dir/update.key.tmp"
    mv "$dir/update.key.tmp" "$dir/update.key"
    mv "$dir/update.pub.tmp" "$dir/update.pub"
    echo "update-keys: generated a development key pair in $dir" >&2
  fi
) 9>"$dir/.lock"

case "${1:-}" in
  --public-base64) base64 -w0 <"$dir/update.pub" ;;
  "") echo "$dir" ;;
  *) echo "usage: $0 [--public-base64]" >&2; exit 2 ;;
esac
