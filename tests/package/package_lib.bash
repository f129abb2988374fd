# Checks of an installed tree, shared by the install and the Debian package
# tests. Each prints what is wrong and returns non-zero.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The files under PREFIX (usr/...), one a line, sorted.
expected_files() {
  cat <<'LIST'
usr/bin/kel
usr/bin/kelcheck
usr/bin/kelnode
usr/bin/kelpkt
usr/bin/kelrecv
usr/bin/kelstr
usr/bin/kelsubs
usr/share/doc/kel/changelog.gz
usr/share/doc/kel/copyright
usr/share/kel/HELP.KEL
usr/share/kel/KEL.STR
usr/share/kel/MENUS.KEL
usr/share/man/man1/kel.1.gz
usr/share/man/man1/kelcheck.1.gz
usr/share/man/man1/kelnode.1.gz
usr/share/man/man1/kelpkt.1.gz
usr/share/man/man1/kelrecv.1.gz
usr/share/man/man1/kelstr.1.gz
usr/share/man/man1/kelsubs.1.gz
LIST
}

# Every manual page shows without a warning from groff -ww, mandoc's lint or man.
check_man_pages() {
  local root=$1 page warnings
  for page in "$root"/usr/share/man/man1/*.1.gz; do
    warnings=$(zcat "$page" | groff -ww -man -z 2>&1) || fail "groff fails on $page"
    [ -z "$warnings" ] || fail "groff -ww on $page: $warnings"
    warnings=$(mandoc -T lint "$page" 2>&1) || fail "mandoc -T lint on $page: $warnings"
    [ -z "$warnings" ] || fail "mandoc -T lint on $page: $warnings"
    warnings=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null) || fail "man -l fails on $page"
    [ -z "$warnings" ] || fail "man -l on $page: $warnings"
    man -l "$page" 2>/dev/null | grep -q 'EXIT STATUS' || fail "$page shows no EXIT STATUS"
  done
  check_see_also "$root"
}

# The SEE ALSO of each program's page names the other programs' pages.
check_see_also() {
  local root=$1 program other see_also
  local programs=(kel kelrecv kelpkt kelstr kelsubs)
  for program in "${programs[@]}"; do
    see_also=$(zcat "$root/usr/share/man/man1/$program.1.gz" | sed -n '/^\.SH SEE ALSO/,/^\.SH [^S]/p')
    for other in "${programs[@]}"; do
      [ "$other" = "$program" ] && continue
      grep -q "^\.BR $other (1)" <<<"$see_also" || fail "SEE ALSO of $program(1) does not name $other(1)"
    done
  done
}

# The installed programs run: kel on a BBS whose gfiles directory holds the
# installed resource files, kelpkt and kelrecv answer, kelcheck finds nothing
# in a sound network, and kelstr turns the installed KEL.STR into text and
# back into the same bytes. $4: the version the programs give.
check_programs_run() {
  local root=$1 bin_dir=$2 scratch=$3 version=$4 bbs gfiles out
  bbs=$scratch/bbs
  "$bin_dir/make_demo_bbs" "$bbs" >/dev/null || fail "make_demo_bbs"
  gfiles=$(find "$bbs" -maxdepth 1 -type d -iname gfiles)
  [ -n "$gfiles" ] || fail "the demo BBS has no gfiles directory"
  rm -f "$gfiles"/*
  cp "$root"/usr/share/kel/* "$gfiles"/
  out=$(cd "$bbs" && "$root/usr/bin/kel" '/?' </dev/null) || fail "kel /? exit code $?"
  grep -q '^Usuage: KEL \[options\]' <<<"$out" || fail "kel /? shows: $out"
  grep -q 'Good-bye' <<<"$out" || fail "kel /? shows no farewell from the installed KEL.STR: $out"
  out=$("$root/usr/bin/kelpkt" --help) || fail "kelpkt --help exit code $?"
  [ "$(head -n 1 <<<"$out")" = "Usage: kelpkt [--check | --extract DIR] FILE..." ] ||
    fail "kelpkt --help shows: $out"
  [ "$("$root/usr/bin/kelrecv" --version)" = "kelrecv $version" ] || fail "kelrecv --version"
  mkdir -p "$scratch/network"
  printf '@1 *555-555-0001 &"Hub"\n@2 *555-555-0002 "Two"\n' >"$scratch/network/bbslist.net"
  printf '@1 2=0\n@2 1=0\n' >"$scratch/network/connect.net"
  out=$("$root/usr/bin/kelcheck" --werror "$scratch/network") || fail "kelcheck exit code $?: $out"
  [ "$out" = "no findings in $scratch/network" ] || fail "kelcheck shows: $out"
  "$root/usr/bin/kelstr" --decompile "$root/usr/share/kel/KEL.STR" "$scratch/kel_str.txt" ||
    fail "kelstr --decompile"
  read -r -a rebuild < <(sed -n 's/^#   kelstr strings THIS-FILE KEL.STR //p' "$scratch/kel_str.txt")
  "$root/usr/bin/kelstr" strings "$scratch/kel_str.txt" "$scratch/KEL.STR" "${rebuild[@]}" ||
    fail "kelstr strings"
  cmp -s "$scratch/KEL.STR" "$root/usr/share/kel/KEL.STR" || fail "kelstr round trip differs"
}

# The copyright file in Debian's machine-readable form under the Apache
# License 2.0, and the changelog, whose newest entry is this VERSION, signed
# by MAINTAINER.
check_documents() {
  local root=$1 version=$2 maintainer=$3 doc=$1/usr/share/doc/kel newest
  [ "$(head -n 1 "$doc/copyright")" = \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "the copyright file is not in the machine-readable form"
  grep -q '^License: Apache-2.0$' "$doc/copyright" || fail "the copyright file names no Apache-2.0"
  grep -q '^Copyright: 2026 The kel developers$' "$doc/copyright" || fail "no copyright holder"
  newest=$(zcat "$doc/changelog.gz" | head -n 1)
  [ "$newest" = "kel ($version) unstable; urgency=medium" ] ||
    fail "the changelog's newest entry is not $version: $newest"
  zcat "$doc/changelog.gz" | grep -q "^ -- $maintainer  [A-Z][a-z][a-z], " ||
    fail "the changelog's newest entry is not signed by $maintainer"
}
