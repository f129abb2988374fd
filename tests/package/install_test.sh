#!/usr/bin/env bash
# cmake --install into a scratch directory gives a working installation: the
# programs, the resource files and the manual pages, and nothing else.
# Usage: install_test.sh BUILD_DIR VERSION MAINTAINER
set -euo pipefail
build=$(cd "$1" && pwd)
version=${2:?usage: install_test.sh BUILD_DIR VERSION MAINTAINER}
maintainer=${3:?usage: install_test.sh BUILD_DIR VERSION MAINTAINER}
source "$(dirname "$0")/package_lib.bash"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build" --prefix "$scratch/root/usr" >"$scratch/install.log" ||
  { cat "$scratch/install.log"; fail "cmake --install"; }
diff <(expected_files) <(cd "$scratch/root" && find . -type f -o -type l | sed 's|^\./||' | sort) ||
  fail "the installed files differ from those expected"
for file in KEL.STR MENUS.KEL HELP.KEL; do
  cmp -s "$scratch/root/usr/share/kel/$file" "$build/resources/$file" || fail "$file differs"
done
check_man_pages "$scratch/root"
check_documents "$scratch/root" "$version" "$maintainer"
check_programs_run "$scratch/root" "$build/bin" "$scratch" "$version"
echo "install tree sound"
