#!/usr/bin/env bash
# cpack -G ZIP in the Windows build gives kel-VERSION-win64.zip holding the
# programs, the resource files, README.txt and LICENSE.txt in CR LF
# lines, and nothing else. Unpacked into an empty folder, every program
# answers --version under wine, and kel.exe /F sends on a fixture BBS whose
# gfiles directory holds the unpacked resource files.
# Usage: zip_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
version=${2:?usage: zip_test.sh BUILD_DIR VERSION}
wine_run=$build/wine-run.sh
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack -G ZIP"; }
zip=$scratch/out/kel-$version-win64.zip
[ -f "$zip" ] || { ls "$scratch/out"; fail "no kel-$version-win64.zip"; }

programs=(kel kelcheck kelnode kelpkt kelrecv kelstr kelsubs)
expected=$(printf '%s\n' "${programs[@]/%/.exe}" KEL.STR MENUS.KEL HELP.KEL README.txt LICENSE.txt |
  sort)
diff <(echo "$expected") <(cmake -E tar tf "$zip" | sort) || fail "the zip holds other files"

unpacked=$scratch/unpacked
mkdir "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip") || fail "unpacking the zip"
for text in README.txt LICENSE.txt; do
  lines=$(tr -cd '\n' <"$unpacked/$text" | wc -c)
  [ "$lines" -gt 10 ] || fail "$text holds $lines lines"
  [ "$(grep -c $'\r$' "$unpacked/$text")" -eq "$lines" ] || fail "$text has lines without CR LF"
done
grep -q "Version $version\." "$unpacked/README.txt" || fail "README.txt gives no version $version"
# Where each file of the zip goes on the BBS.
described=$(cut -d ' ' -f 1 "$unpacked/README.txt")
for file in "${programs[@]/%/.exe}" KEL.STR MENUS.KEL HELP.KEL; do
  grep -qxF "$file" <<<"$described" || fail "README.txt does not say where $file goes"
done
grep -q 'GFILES' "$unpacked/README.txt" || fail "README.txt says nothing of the gfiles directory"
grep -q 'Apache License' "$unpacked/LICENSE.txt" || fail "LICENSE.txt is no Apache License"
for resource in KEL.STR MENUS.KEL HELP.KEL; do
  cmp -s "$unpacked/$resource" "$build/resources/$resource" || fail "$resource differs from the build's"
done

for program in "${programs[@]}"; do
  out=$(cd "$unpacked" && "$wine_run" "$unpacked/$program.exe" --version </dev/null | tr -d '\r') ||
    fail "$program.exe --version exit code $?"
  [ "$out" = "$program $version" ] || fail "$program.exe --version shows: $out"
done

# The fixture BBS with the zip's resource files in its gfiles directory.
bbs=$scratch/bbs
"$wine_run" "$build/bin/make_demo_bbs.exe" "$bbs" >/dev/null || fail "make_demo_bbs.exe"
gfiles=$(find "$bbs" -maxdepth 1 -type d -iname gfiles)
[ -n "$gfiles" ] || fail "the demo BBS has no gfiles directory"
rm -f "$gfiles"/*
cp "$unpacked"/KEL.STR "$unpacked"/MENUS.KEL "$unpacked"/HELP.KEL "$gfiles"/
out=$(cd "$bbs" && "$wine_run" "$unpacked/kel.exe" /F </dev/null | tr -d '\r') ||
  fail "kel.exe /F exit code $?: $out"
grep -q '^Reading File$' <<<"$out" || fail "kel.exe /F read no file: $out"
grep -q 'Thank you for using KEL\. Good-bye!' <<<"$out" || fail "kel.exe /F shows no farewell: $out"
packets=$(find "$bbs" -iname p2.net -size +0)
[ -n "$packets" ] || fail "kel.exe /F left no packet"
echo "zip $(basename "$zip") sound"
