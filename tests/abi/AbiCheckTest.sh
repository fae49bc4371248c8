#!/usr/bin/env bash
# The interface check of scripts/abi.sh on a small library built in variants: the stored
# description of the first variant, then each variant checked against it. The unchanged library
# passes; a removed function and a grown class fail as breaking, naming what changed; an added
# function fails as a compatible change to be written down.
set -uo pipefail
abi="$1"
libraries="$2"
headers="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

check() {
  local variant="$1" expected_status="$2"
  shift 2
  local status=0
  bash "$abi" controlla "$libraries/libconto-$variant.so" "$work/conto.abi.xz" "$headers" \
    > "$work/$variant.txt" 2>&1 || status=$?
  if [ "$status" -ne "$expected_status" ]; then
    echo "FAIL $variant: status $status, expected $expected_status"
    cat "$work/$variant.txt"
    failures=$((failures + 1))
    return
  fi
  for text in "$@"; do
    if ! grep -q -- "$text" "$work/$variant.txt"; then
      echo "FAIL $variant: the report does not say \"$text\""
      cat "$work/$variant.txt"
      failures=$((failures + 1))
    fi
  done
  echo "ok $variant"
}

bash "$abi" scrivi "$libraries/libconto-base.so" "$work/conto.abi.xz" "$headers" || exit 1
check base 0
check senza-funzione 1 "interessi" "breaks the modules"
check campo-in-piu 1 "prova::Conto" "size" "breaks the modules"
check funzione-in-piu 1 "commissioni" "changed compatibly"
exit $((failures > 0))
