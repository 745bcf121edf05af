#!/usr/bin/env bash
# Development key pair of the payload cipher: .keys/payload.pub (what the page
# encrypts to) and .keys/payload.key (what the service opens with), one Base64
# line each, raw 32-byte X25519 keys. Made once, never committed.
# VIREO_PAYLOAD_PUBLIC_KEY / VIREO_PAYLOAD_PRIVATE_KEY, when set, take the
# place of these files for the build and the service.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -n ${VIREO_PAYLOAD_PUBLIC_KEY:-} || -n ${VIREO_PAYLOAD_PRIVATE_KEY:-} ]]; then
  if [[ -z ${VIREO_PAYLOAD_PUBLIC_KEY:-} || -z ${VIREO_PAYLOAD_PRIVATE_KEY:-} ]]; then
    echo "dev-keys: set both VIREO_PAYLOAD_PUBLIC_KEY and VIREO_PAYLOAD_PRIVATE_KEY, or neither" >&2
    exit 1
  fi
  exit 0
fi

dir=.keys
[[ -s $dir/payload.pub && -s $dir/payload.key ]] && exit 0

umask 077
mkdir -p "$dir"
(
  # Two builds starting at once must not write halves of two different pairs.
  flock 9
  [[ -s $dir/payload.pub && -s $dir/payload.key ]] && exit 0
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  if [[ -s $dir/payload.key ]]; then
    # Keep an existing private key; only its public half is missing.
    { printf '\x30\x2e\x02\x01\x00\x30\x05\x06\x03\x2b\x65\x6e\x04\x22\x04\x20'; base64 -d "$dir/payload.key"; } >"$work/key.der"
    openssl pkey -inform DER -in "$work/key.der" -out "$work/key.pem"
  elif [[ -s $dir/payload.pub ]]; then
    echo "dev-keys: $dir/payload.pub exists without payload.key; remove it to make a new pair" >&2
    exit 1
  else
    openssl genpkey -algorithm X25519 -out "$work/key.pem" 2>/dev/null
  fi
  # The raw key is the last 32 bytes of the PKCS#8 / SubjectPublicKeyInfo DER.
  openssl pkey -in "$work/key.pem" -outform DER | tail -c 32 | base64 -w0 >"$work/payload.key"
  openssl pkey -in "$work/key.pem" -pubout -outform DER | tail -c 32 | base64 -w0 >"$work/payload.pub"
  echo >>"$work/payload.key"
  echo >>"$work/payload.pub"
  chmod 644 "$work/payload.pub"
  mv "$work/payload.key" "$dir/payload.key"
  mv "$work/payload.pub" "$dir/payload.pub"
  echo "[dev-keys] development key pair ready in $dir/"
) 9>"$dir/.lock"
