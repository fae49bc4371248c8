#!/usr/bin/env bash
# A module author's way from the installed SDK to a module in the menu, outside the source and
# build trees: the SDK is installed into a temporary prefix, the example module esempi/commesse
# (copied away from the source tree) is built against that prefix alone, with CMake and with
# pkg-config; the module is installed with "velkora-admin modulo" into a fresh program folder, the
# prefix removed, and the program (the test driver, in place of the program) opens it from
# its menu items: a work order typed and saved in its window is read back from the company
# archive with isql.
#
#   EsempioModuloTest.sh SOURCE_DIR BUILD_DIR VELKORA_ADMIN VELKORA_DRIVER
set -euo pipefail
root="$1"
build="$2"
admin="$3"
driver="$4"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Text files that name the source or the build tree (binaries carry the kit's debugging paths).
tree_paths() { grep -rIl -F -e "$root" -e "$build" "$1" || true; }

# The SDK: the development part, and the program's part that holds the data library.
sdk="$work/sdk"
cmake --install "$build" --prefix "$sdk" --component dev >/dev/null
cmake --install "$build" --prefix "$sdk" --component program >/dev/null
for file in include/velkora/EntryPoints.h include/velkora/kit/FinestraArchivio.h \
            lib/cmake/Velkora/VelkoraConfig.cmake lib/pkgconfig/velkora.pc; do
  [ -f "$sdk/$file" ] || fail "the SDK lacks $file"
done
[ -z "$(tree_paths "$sdk")" ] || fail "installed files name the source or build tree: $(tree_paths "$sdk")"

# The example, built as its author builds it: a folder of its own and the SDK's prefix.
cp -r "$root/esempi/commesse" "$work/commesse"
example="$work/commesse-build"
cmake -S "$work/commesse" -B "$example" -G Ninja -DCMAKE_PREFIX_PATH="$sdk" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "the example does not configure against the SDK"; }
cmake --build "$example" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "the example does not build"; }
grep -qx "Velkora_DIR:PATH=$sdk/lib/cmake/Velkora" "$example/CMakeCache.txt" ||
  fail "the example found another Velkora: $(grep Velkora_DIR "$example/CMakeCache.txt")"
[ -z "$(tree_paths "$example")" ] || fail "the example's build uses the source or build tree: $(tree_paths "$example")"
module="$example/libCommesse.so"
[ -f "$module" ] && [ -f "$example/Commesse.voci" ] || fail "no libCommesse.so with its Commesse.voci"

# The same module through the pkg-config file.
flags="$(PKG_CONFIG_PATH="$sdk/lib/pkgconfig" pkg-config --cflags --libs velkora)" || fail "pkg-config velkora"
case "$flags" in *"-I$sdk/include"*"-L$sdk/lib/velkora"*) ;; *) fail "pkg-config gives $flags" ;; esac
# shellcheck disable=SC2086
g++ -std=c++20 -shared -fPIC -fvisibility=hidden -o "$work/libCommessePc.so" \
  "$work/commesse/Commesse.cpp" $flags || fail "the example does not build with pkg-config"
nm -D --defined-only "$work/libCommessePc.so" >"$work/simboli.txt"
grep -qw ShowCommesseFormX "$work/simboli.txt" || fail "pkg-config build exports nothing"

folder="$work/cartella"
"$admin" demo "$folder" >/dev/null 2>&1 || fail "velkora-admin demo"
"$admin" modulo "$folder" "$module" >"$work/modulo.log" 2>&1 || { cat "$work/modulo.log"; fail "velkora-admin modulo"; }
cp "$driver" "$folder/velkora-driver"
# The SDK goes: the module runs on the data library of the program that loads it.
rm -rf "$sdk"

# Mario Rossi opens the list from its menu item, adds a work order and saves it; then a second
# one through "Nuova commessa" (the table is there by then).
w=TCommesseForm
{
  printf 'accedi\tMario Rossi\trossi\n'
  printf 'voce\telenco commesse\n'
  printf 'finestra\t%s\n' "$w"
  printf 'premi\t%s\tButtonNuovo\n' "$w"
  printf 'scrivi\t%s\tEditDESCRIZIONE\tImpianto elettrico capannone\n' "$w"
  printf 'scrivi\t%s\tEditCLIENTE\tRossi Srl\n' "$w"
  printf 'scrivi\t%s\tEditIMPORTO\t12345,67\n' "$w"
  printf 'premi\t%s\tButtonSalva\n' "$w"
  printf 'chiudi\t%s\n' "$w"
  printf 'voce\tnuova commessa\n'
  printf 'scrivi\t%s\tEditDESCRIZIONE\tManutenzione quadri\n' "$w"
  printf 'scrivi\t%s\tEditORE\t7,5\n' "$w"
  printf 'premi\t%s\tButtonSalva\n' "$w"
  printf 'griglia\t%s\n' "$w"
} >"$work/comandi"
(cd "$folder" && QT_QPA_PLATFORM=offscreen timeout 60 ./velkora-driver comandi) \
  <"$work/comandi" >"$work/risposte" 2>"$work/driver.log" ||
  { cat "$work/risposte" "$work/driver.log"; fail "the program ended with an error"; }

python3 - "$work/risposte" <<'PY' || { cat "$work/risposte"; fail "the replies of the program"; }
import json, sys
risposte = [json.loads(r) for r in open(sys.argv[1]) if r.startswith("{")]
assert len(risposte) == 14, f"{len(risposte)} replies"
for r in risposte:
    assert r["esito"] == "ok" and not r["box"], r
assert "TCommesseForm" in risposte[1]["finestre"], risposte[1]
assert risposte[2]["titolo"] == "Elenco commesse - ROSSI SRL", risposte[2]
righe = risposte[-1]["righe"]
assert righe == [["1", "Impianto elettrico capannone", "Rossi Srl", "", "", "12345,67"],
                 ["2", "Manutenzione quadri", "", "", "7,50", ""]], righe
PY

# What was saved, read from the archive of Mario Rossi's company: the one archive holding the
# table, created by the module.
archive=""
for file in "$folder"/Archivi/*/*.fdb; do
  n="$(printf "SET HEADING OFF;\nSELECT COUNT(*) FROM RDB\$RELATIONS WHERE RDB\$RELATION_NAME = 'COMMESSE';\n" |
       isql-fb -user SYSDBA -q "$file" | tr -d '[:space:]')"
  if [ "$n" = "1" ]; then
    [ -z "$archive" ] || fail "the table is in $archive and in $file"
    archive="$file"
  fi
done
[ "$archive" = "$folder/Archivi/Rossi/ditta.fdb" ] || fail "the table is in '$archive'"
saved="$(printf "SET HEADING OFF;\nSELECT CODICE || '|' || DESCRIZIONE || '|' || COALESCE(CLIENTE, '') || '|' || COALESCE(ORE, '') || '|' || COALESCE(IMPORTO, '') FROM COMMESSE ORDER BY CODICE;\n" |
         isql-fb -user SYSDBA -q "$archive" | sed 's/ *$//' | grep -v '^$')"
expected="1|Impianto elettrico capannone|Rossi Srl||12345.67
2|Manutenzione quadri||7.50|"
[ "$saved" = "$expected" ] || fail "the archive holds: $saved"
echo "PASS: example module built against the installed SDK, installed and opened from the menu"
