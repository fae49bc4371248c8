#!/usr/bin/env bash
# The interface the data library promises to module libraries, kept in abi/: a description of
# what libvelkoradata exports (functions, variables and the types they use, as libabigail's
# abidw writes it) under the library's versioned name, e.g. abi/libvelkoradata.so.1.abi.xz.
#
#   scripts/abi.sh controlla LIBRERIA [DESCRIZIONE] [INTESTAZIONI]
#       compares the built library with its stored description and fails on any difference,
#       naming the changed functions and types. A change that breaks built modules (a function
#       removed, a class's layout or a signature changed) needs a new version: raise the major
#       version in the project() line of CMakeLists.txt and write the new description. An
#       addition keeps the version but is written down too, so that its removal is caught later.
#   scripts/abi.sh scrivi LIBRERIA [DESCRIZIONE] [INTESTAZIONI]
#       writes the description of the built library (a deliberate change, in the same commit as
#       the change of the headers).
# DESCRIZIONE defaults to abi/<the library's SONAME>.abi.xz, INTESTAZIONI to include/velkora:
# only the types of those headers are described, the rest are the libraries' own business.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
verb="${1:-}"
library="${2:-}"
if [ -z "$verb" ] || [ -z "$library" ] || [ ! -f "$library" ]; then
  echo "usage: scripts/abi.sh controlla|scrivi LIBRARY [DESCRIPTION] [HEADERS]" >&2
  exit 2
fi
soname="$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')"
if [ -z "$soname" ]; then
  echo "abi: $library has no SONAME" >&2
  exit 2
fi
description="${3:-$root/abi/$soname.abi.xz}"
headers="${4:-$root/include/velkora}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

describe() {
  # File names without their folders: the description does not depend on where the tree lies.
  abidw --headers-dir "$headers" --drop-private-types --short-locs --out-file "$1" "$library"
}

case "$verb" in
  scrivi)
    describe "$work/abi.xml"
    mkdir -p "$(dirname "$description")"
    xz -9 -c "$work/abi.xml" > "$description"
    echo "abi: the interface of $soname written to $description"
    ;;
  controlla)
    if [ ! -f "$description" ]; then
      echo "abi: no stored description of $soname ($description)." >&2
      echo "abi: a new version of the library? Write it with: scripts/abi.sh scrivi $library" >&2
      exit 1
    fi
    xz -d -c "$description" > "$work/stored.xml"
    status=0
    abidiff --headers-dir2 "$headers" --drop-private-types \
      "$work/stored.xml" "$library" > "$work/report.txt" 2>&1 || status=$?
    if [ "$status" -eq 0 ]; then
      echo "abi: $soname exports the interface of $description"
      exit 0
    fi
    cat "$work/report.txt"
    # abidiff's status is a bit field: 1 tool error, 2 usage error, 4 a change, 8 a symbol gone.
    # Only additions keep what was built against the stored interface working: anything removed
    # or changed (a signature, a class's size or its members' places) breaks it.
    if [ $((status & 3)) -ne 0 ]; then
      echo "abi: the comparison of $soname could not be made (abidiff status $status)" >&2
    elif [ $((status & 8)) -ne 0 ] || grep -Eq '[1-9][0-9]* (Removed|Changed)' "$work/report.txt"; then
      echo "abi: $soname breaks the modules built against it (above). Undo the change, or raise" >&2
      echo "abi: the major version in the project() line of CMakeLists.txt and write the new" >&2
      echo "abi: description with" >&2
      echo "abi:   scripts/abi.sh scrivi <the new library>" >&2
    else
      echo "abi: $soname changed compatibly (above): write the description down with" >&2
      echo "abi:   scripts/abi.sh scrivi $library" >&2
    fi
    exit 1
    ;;
  *)
    echo "usage: scripts/abi.sh controlla|scrivi LIBRARY [DESCRIPTION] [HEADERS]" >&2
    exit 2
    ;;
esac
