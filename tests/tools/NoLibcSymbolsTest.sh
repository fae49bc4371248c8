#!/usr/bin/env bash
# No shared library of the program folder defines a function or object of the C library: such a
# definition would stand in for the C library's own in every library of the process (the
# engine's, Qt's, a module's), since the loader binds a name to its first definition. The dynamic
# symbol tables are read: the names each library defines against those the C library defines.
set -uo pipefail
folder="$1"
libc="$(gcc -print-file-name=libc.so.6)"
[ -f "$libc" ] || libc=/lib/x86_64-linux-gnu/libc.so.6
defined() { nm -D --defined-only "$1" 2>/dev/null | awk 'NF >= 3 { sub(/@.*/, "", $3); print $3 }' | sort -u; }
libcNames="$(defined "$libc")"
[ -n "$libcNames" ] || { echo "FAIL: cannot read the symbols of $libc"; exit 1; }
failures=0
checked=0
while IFS= read -r -d '' file; do
  head -c 4 "$file" 2>/dev/null | grep -q $'\x7fELF' || continue
  checked=$((checked + 1))
  clash="$(comm -12 <(defined "$file") <(printf '%s\n' "$libcNames"))"
  if [ -n "$clash" ]; then
    echo "FAIL: $file defines C library symbols: $(echo $clash)"
    failures=$((failures + 1))
  fi
done < <(find "$folder" -type f \( -name '*.so' -o -name '*.so.*' \) -print0)
[ "$checked" -gt 0 ] || { echo "FAIL: no shared library found below $folder"; exit 1; }
[ "$failures" -eq 0 ] && echo "PASS: $checked shared libraries" || exit 1
