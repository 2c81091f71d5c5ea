#!/usr/bin/env bash
# Fetches the Debian source of the installed minizip and zlib into the folder given, through a
# private apt configuration inside that folder (the machine's own apt sources and lists stay as
# they are), so that the unpacker's fuzzer can build them with its instrumentation and see inside
# them. Prints the two source folders; exits non-zero when either cannot be had.
#   tools/fuzz/fetch_sources.sh <folder>
set -euo pipefail
folder=$(mkdir -p "$1" && cd "$1" && pwd)
apt=$folder/apt
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
# The machine's own package sources, each taken for source packages as well.
mkdir -p "$apt/sources.list.d"
: >"$apt/sources.list"
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$apt/sources.list"
fi
for list in /etc/apt/sources.list.d/*.sources; do
  if [ -f "$list" ]; then
    sed 's/^Types:.*/Types: deb-src/' "$list" >"$apt/sources.list.d/$(basename "$list")"
  fi
done
options=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d"
         -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User=root)
apt-get "${options[@]}" -qq update >&2
cd "$folder"
for package in libminizip-dev zlib1g-dev; do
  read -r source version < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' "$package")
  upstream=${version#*:}
  upstream=${upstream%-*}
  if [ ! -d "$folder/$source-$upstream" ]; then
    apt-get "${options[@]}" -qq source "$source=$version" >&2
  fi
  echo "$folder/$source-$upstream"
done
