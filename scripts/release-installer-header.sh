#!/bin/sh
# Vireo @VERSION@ for Linux (x86_64): installs or updates the program for the
# current user. The compressed program follows this script.
#
#   sh vireo-@VERSION@-linux-x86_64.run [--update] [--prefix DIR] [--bin-dir DIR]
#
#   --update    non-interactive replacement of an installed copy (what the
#               program's self-update passes); writes update.log in the prefix
#   --prefix    install folder (default: $XDG_DATA_HOME/vireo or ~/.local/share/vireo)
#   --bin-dir   folder for the `vireo` command link (default: ~/.local/bin)
set -eu

version='@VERSION@'
payload_line=@PAYLOAD_LINE@
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
prefix=$data_home/vireo
bin_dir=$HOME/.local/bin
update=0

while [ $# -gt 0 ]; do
  case $1 in
    --update) update=1 ;;
    --prefix) prefix=${2:?--prefix needs a folder}; shift ;;
    --bin-dir) bin_dir=${2:?--bin-dir needs a folder}; shift ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    *) echo "vireo installer: unknown argument: $1" >&2; exit 2 ;;
  esac
  shift
done

mkdir -p "$prefix" "$bin_dir" "$data_home/applications"
if [ "$update" = 1 ]; then
  exec >>"$prefix/update.log" 2>&1
  echo "$(date -u +%Y-%m-%dT%H:%M:%SZ) updating to $version"
fi

work=$(mktemp -d "$prefix/.install.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
tail -n +"$payload_line" "$0" | tar -xzf - -C "$work"

# Replace the program by a rename, so a running copy keeps its old file.
install -m 755 "$work/vireo" "$prefix/.vireo.new"
mv -f "$prefix/.vireo.new" "$prefix/vireo"
install -m 644 "$work/vireo.png" "$prefix/vireo.png"
printf '%s\n' "$version" >"$prefix/VERSION"
ln -sfn "$prefix/vireo" "$bin_dir/vireo"
cat >"$data_home/applications/vireo.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Vireo
Comment=Electronic flight bag
Exec="$prefix/vireo"
Icon=$prefix/vireo.png
Categories=Utility;
DESKTOP

echo "Vireo $version installed in $prefix"
exit 0
