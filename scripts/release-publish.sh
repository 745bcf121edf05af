#!/usr/bin/env bash
# Publishes an installer into an update folder: copies it there, signs it with
# the update key (minisign, the version bound in the trusted comment) and
# writes the release manifest latest.json beside it.
#
#   scripts/release-publish.sh INSTALLER VERSION OUT_DIR
#
# Settings (environment):
#   VIREO_UPDATE_SECRET_KEY  minisign secret key (default: update.key of scripts/update-keys.sh)
#   VIREO_UPDATE_PUBLIC_KEY_FILE  public key to check the signature with (default: update.pub beside it)
#   VIREO_RELEASE_BASE_URL   address the folder is served under
#                            (default: http://127.0.0.1:6590/efb/vireo-update)
#   VIREO_RELEASE_TARGET     manifest target key (default: linux-x86_64-run)
#   VIREO_RELEASE_NOTES      release notes (default: "Vireo VERSION")
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

if (($# != 3)); then
  echo "usage: $0 INSTALLER VERSION OUT_DIR" >&2
  exit 2
fi
installer=$1 version=$2 out=$3
[[ -f $installer ]] || { echo "release-publish: no installer at $installer" >&2; exit 1; }
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+(-[0-9A-Za-z.-]+)?(\+[0-9A-Za-z.-]+)?$ ]] ||
  { echo "release-publish: not a semantic version: $version" >&2; exit 1; }
command -v minisign >/dev/null || { echo "release-publish: minisign is not installed" >&2; exit 1; }

if [[ -z ${VIREO_UPDATE_SECRET_KEY:-} ]]; then
  key_dir=$("$root/scripts/update-keys.sh")
  secret_key=$key_dir/update.key
  public_key=${VIREO_UPDATE_PUBLIC_KEY_FILE:-$key_dir/update.pub}
else
  secret_key=$VIREO_UPDATE_SECRET_KEY
  public_key=${VIREO_UPDATE_PUBLIC_KEY_FILE:-${secret_key%.key}.pub}
fi
base_url=${VIREO_RELEASE_BASE_URL:-http://127.0.0.1:6590/efb/vireo-update}
target=${VIREO_RELEASE_TARGET:-linux-x86_64-run}
notes=${VIREO_RELEASE_NOTES:-Vireo $version}

mkdir -p "$out"
name=$(basename "$installer")
if [[ "$(realpath "$installer")" != "$(realpath -m "$out/$name")" ]]; then
  cp "$installer" "$out/$name.tmp"
  mv -f "$out/$name.tmp" "$out/$name"
fi
comment=$(printf 'timestamp:%s\tfile:%s\tversion:%s' "$(date +%s)" "$name" "$version")
minisign -S -s "$secret_key" -m "$out/$name" -x "$out/$name.minisig" -t "$comment" >/dev/null
if [[ -f $public_key ]]; then
  minisign -V -q -p "$public_key" -m "$out/$name" -x "$out/$name.minisig" >/dev/null
fi

NAME=$name VERSION=$version NOTES=$notes TARGET=$target BASE_URL=$base_url \
SIGNATURE=$(base64 -w0 <"$out/$name.minisig") PUB_DATE=$(date -u +%Y-%m-%dT%H:%M:%SZ) \
python3 - >"$out/latest.json.tmp" <<'PY'
import json, os, urllib.parse
e = os.environ
print(json.dumps({
    "version": e["VERSION"],
    "notes": e["NOTES"],
    "pub_date": e["PUB_DATE"],
    "platforms": {e["TARGET"]: {
        "url": e["BASE_URL"].rstrip("/") + "/" + urllib.parse.quote(e["NAME"]),
        "signature": e["SIGNATURE"],
    }},
}, indent=2))
PY
mv -f "$out/latest.json.tmp" "$out/latest.json"
echo "release-publish: $out/latest.json offers $version ($name, $(stat -c %s "$out/$name") bytes)"
