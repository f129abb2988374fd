#!/usr/bin/env bash
# cpack -G DEB, in a build tree configured from the sources as a publisher
# configures one, gives a package that Debian's package checker passes, with
# sane fields, the files of the install, programs linked against the
# system's shared ncursesw and tinfo that run from a scratch root it is
# unpacked into, and, as root, one that installs with apt and removes again
# leaving nothing of its own behind.
# Usage: deb_test.sh BUILD_DIR VERSION SOURCE_DIR CXX_COMPILER GENERATOR
set -euo pipefail
build=$(cd "$1" && pwd)
version=${2:?usage: deb_test.sh BUILD_DIR VERSION SOURCE_DIR CXX_COMPILER GENERATOR}
source_dir=${3:?usage: deb_test.sh BUILD_DIR VERSION SOURCE_DIR CXX_COMPILER GENERATOR}
compiler=${4:?usage: deb_test.sh BUILD_DIR VERSION SOURCE_DIR CXX_COMPILER GENERATOR}
generator=${5:?usage: deb_test.sh BUILD_DIR VERSION SOURCE_DIR CXX_COMPILER GENERATOR}
source "$(dirname "$0")/package_lib.bash"
# Only a system without dpkg cannot build or unpack a Debian package.
command -v dpkg-deb >/dev/null || { echo "no dpkg-deb on this system"; exit 77; }
maintainer="Kel Packager <packager@kel-bbs.example.org>"
scratch=$(mktemp -d)
installed_here=false
clean_up() {
  if $installed_here; then apt_get remove kel >/dev/null 2>&1 || true; fi
  rm -rf "$scratch"
}
trap clean_up EXIT

# The default options, as a publisher's tree has them: the package's build
# links the shared curses libraries by itself.
cmake -S "$source_dir" -B "$scratch/tree" -G "$generator" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER="$compiler" -DKEL_PACKAGE_MAINTAINER="$maintainer" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "configuring the publisher's tree"; }
(cd "$scratch/tree" && cpack -G DEB) >>"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack -G DEB"; }
arch=$(dpkg --print-architecture)
deb=$scratch/tree/kel_${version}_$arch.deb
[ -f "$deb" ] || { ls "$scratch/tree"; fail "no kel_${version}_$arch.deb"; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Maintainer)" = "$maintainer" ] || fail "Maintainer: $(field Maintainer)"
[ "$(field Section)" = net ] || fail "Section: $(field Section)"
grep -q 'WWIV' <<<"$(field Description)" || fail "Description: $(field Description)"
# Worked out by dpkg-shlibdeps from the programs.
depends=$(field Depends)
for library in libc6 libncursesw6 libtinfo6; do
  grep -Eq "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends lacks $library: $depends"
done
dpkg-deb -I "$deb" >/dev/null || fail "dpkg-deb -I"

diff <(expected_files) <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort) ||
  fail "the package's files differ from those expected"

dpkg -x "$deb" "$scratch/root"
# The programs that draw or read keys load the system's curses libraries
# rather than carrying a copy of their own.
for program in kel kelpkt kelrecv kelsubs; do
  needed=$(readelf -d "$scratch/root/usr/bin/$program" | grep NEEDED)
  for library in libncursesw.so.6 libtinfo.so.6; do
    grep -q "\[$library\]" <<<"$needed" || fail "$program does not load $library: $needed"
  done
done
check_man_pages "$scratch/root"
check_documents "$scratch/root" "$version" "$maintainer"
check_programs_run "$scratch/root" "$build/bin" "$scratch" "$version"

# Debian's package checker: no error and no warning (informational notes may stay).
if command -v lintian >/dev/null; then
  findings=$(lintian --fail-on error,warning "$deb" 2>&1) && passed=true || passed=false
  grep -v '^running with root privileges' <<<"$findings" || true
  $passed || fail "lintian finds errors or warnings in $(basename "$deb")"
else
  echo "lintian is not installed: the package is not checked by it"
fi

# Installed into the system and removed again, where this runs as root. The
# lock keeps test runs of other build trees from installing theirs meanwhile;
# a kel installed before is left as it is.
apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=300 "$@"
}
if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "not root: the package is not installed into the system"
  echo "package $(basename "$deb") sound"
  exit 0
fi
exec 9>/tmp/kel-package-test.lock
flock 9
if dpkg-query -W -f='${Status}' kel 2>/dev/null | grep -q 'ok installed'; then
  echo "kel is installed on this system already: the package is not installed over it"
  echo "package $(basename "$deb") sound"
  exit 0
fi
installed_here=true
apt_get install --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log"; fail "apt-get install $(basename "$deb")"; }
mapfile -t owned < <(dpkg-query -L kel | grep -v '^/\.$')
printf '%s\n' "${owned[@]}" | grep -qx /usr/bin/kel || fail "dpkg -L kel lists: ${owned[*]}"
[ "$(/usr/bin/kel --version)" = "kel $version" ] || fail "the installed kel --version: $(/usr/bin/kel --version)"
[ "$(man -w kel)" = /usr/share/man/man1/kel.1.gz ] || fail "man kel finds $(man -w kel 2>&1)"
MANWIDTH=80 man kel 2>/dev/null | grep -q 'EXIT STATUS' || fail "man kel shows no EXIT STATUS"
apt_get remove kel >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log"; fail "apt-get remove kel"; }
installed_here=false
! dpkg-query -W -f='${Status}' kel 2>/dev/null | grep -Eq ' (installed|config-files)$' ||
  fail "kel is still known to dpkg: $(dpkg-query -W -f='${Status}' kel)"
# Every file and directory of the package's own is gone; the directories it
# shares with the system (/usr/bin, /usr/share/man/man1, ...) stay.
for path in "${owned[@]}"; do
  case $path in
    /usr/share/kel | /usr/share/doc/kel) ;;
    *) [ -d "$path" ] && continue ;;
  esac
  [ ! -e "$path" ] || fail "$path left behind"
done
echo "package $(basename "$deb") sound, installed and removed"
