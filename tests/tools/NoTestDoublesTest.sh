#!/usr/bin/env bash
# The program and the libraries of the program folder hold no test double: the message service
# that records boxes and answers from a script lives in the tests' own library. Every symbol
# table of every binary of the folder is read.
set -uo pipefail
folder="$1"
failures=0
checked=0
while IFS= read -r -d '' file; do
  head -c 4 "$file" 2>/dev/null | grep -q $'\x7fELF' || continue
  checked=$((checked + 1))
  found="$( { nm -C "$file" 2>/dev/null; nm -DC "$file" 2>/dev/null; } | grep -E 'RecordingMessageService' | head -3)"
  if [ -n "$found" ]; then
    echo "FAIL: $file holds a test double: $found"
    failures=$((failures + 1))
  fi
done < <(find "$folder" -maxdepth 1 -type f -print0)
[ "$checked" -gt 0 ] || { echo "FAIL: no binary found in $folder"; exit 1; }
[ "$failures" -eq 0 ] && echo "PASS: $checked binaries" || exit 1
