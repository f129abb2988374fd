#!/usr/bin/env bash
# cpack -G DEB gives a package with sane fields, the files of the install, and
# programs that run from a scratch root it is unpacked into.
# Usage: deb_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
version=${2:?usage: deb_test.sh BUILD_DIR VERSION}
source "$(dirname "$0")/package_lib.bash"
# Only a system without dpkg cannot build or unpack a Debian package.
command -v dpkg-deb >/dev/null || { echo "no dpkg-deb on this system"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack -G DEB"; }
arch=$(dpkg --print-architecture)
deb=$scratch/out/kel_${version}_$arch.deb
[ -f "$deb" ] || { ls "$scratch/out"; fail "no kel_${version}_$arch.deb"; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Section)" = net ] || fail "Section: $(field Section)"
grep -q 'WWIV' <<<"$(field Description)" || fail "Description: $(field Description)"
# Worked out by dpkg-shlibdeps from the programs: the C library at least, and
# ncursesw where the programs load it (it is linked in where its static
# archives are installed).
depends=$(field Depends)
libraries=libc6
readelf -d "$build"/bin/* 2>/dev/null | grep -q 'NEEDED.*libncursesw' && libraries+=" libncursesw6"
for library in $libraries; do
  grep -Eq "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends lacks $library: $depends"
done
dpkg-deb -I "$deb" >/dev/null || fail "dpkg-deb -I"

diff <(expected_files) <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort) ||
  fail "the package's files differ from those expected"

dpkg -x "$deb" "$scratch/root"
check_man_pages "$scratch/root"
check_programs_run "$scratch/root" "$build/bin" "$scratch" "$version"
echo "package $(basename "$deb") sound"
