#!/usr/bin/env bash
# Development secrets of the service, made once when absent and never committed:
#   .keys/jwt.key        access-token signing key
#   .keys/demo-password  password of the demo account
#   .keys/beta-api-key   the client key (x-beta-api-key): seven digits, "--", a lower-case word
#   .keys/chart-url.key  signing key of the chart file addresses
# The page's build reads .keys/beta-api-key; the service reads all three.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=.keys
umask 077
mkdir -p "$dir"

# n characters drawn from the alphabet, one random byte each.
random_chars() {
  local alphabet=$1 n=$2 out="" b
  for b in $(od -An -v -N"$n" -tu1 /dev/urandom); do
    out+=${alphabet:b % ${#alphabet}:1}
  done
  printf '%s' "$out"
}

write_once() {
  local file=$dir/$1 value=$2
  [[ -s $file ]] && return 0
  printf '%s\n' "$value" > "$file.tmp.$$"
  mv -n "$file.tmp.$$" "$file" 2>/dev/null || true
  rm -f "$file.tmp.$$"
  echo "dev-secrets: created $file" >&2
}

(
  # Parallel builds must not write two different values.
  flock 9
  write_once jwt.key "$(head -c 48 /dev/urandom | base64 -w0)"
  write_once demo-password "$(random_chars 'ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789' 20)"
  write_once chart-url.key "$(head -c 48 /dev/urandom | base64 -w0)"
  write_once beta-api-key "$(random_chars 0123456789 7)--$(random_chars abcdefghijklmnopqrstuvwxyz 7)"
) 9>"$dir/.dev-secrets.lock"
