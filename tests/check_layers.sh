#!/usr/bin/env bash
# Fails when a source file includes a header of a library above its own, so
# that the libraries stay in layers as cmake/layers.txt records them. Tests
# and the test support of testing/ may also include testing/'s headers; test
# support lives nowhere else. Only platform/ includes the operating system's
# headers (tests and testing/ may).
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

declare -A allowed
layers=()
while IFS= read -r line; do
  line=${line%%#*}
  [[ $line == *:* ]] || continue
  dir=${line%%:*}
  layers+=("$dir")
  allowed[$dir]=" $dir $(echo ${line#*:}) "
done <cmake/layers.txt

# The library of an included header: its folder (tools' programs are one).
library_of() {
  case $1 in
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

# A test, or the test support of testing/: no header outside testing/ is one.
is_test_file() {
  case $1 in
    testing/*) return 0 ;;
  esac
  case ${1##*/} in
    *_test.cpp) return 0 ;;
  esac
  return 1
}

# A header named as test support, outside testing/.
is_stray_test_header() {
  case $1 in
    testing/*) return 1 ;;
  esac
  case ${1##*/} in
    test_*.h | *_fixture.h) return 0 ;;
  esac
  return 1
}

faults=0
for dir in "${layers[@]}"; do
  if [ ! -d "$dir" ]; then
    echo "cmake/layers.txt names $dir, which is not a folder"
    faults=$((faults + 1))
    continue
  fi
  while IFS= read -r file; do
    if is_stray_test_header "$file"; then
      echo "$file is test support outside testing/"
      faults=$((faults + 1))
    fi
    extra=""
    if is_test_file "$file"; then extra=" testing "; fi
    while IFS= read -r header; do
      library=$(library_of "$header")
      [ -n "$library" ] || continue
      if [[ ${allowed[$dir]}$extra != *" $library "* ]]; then
        echo "$file includes $header: $library lies above $dir"
        faults=$((faults + 1))
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    [ "$dir" = platform ] && continue
    is_test_file "$file" && continue
    while IFS= read -r header; do
      echo "$file includes <$header>: only platform/ knows the operating system"
      faults=$((faults + 1))
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\(unistd\.h\|fcntl\.h\|poll\.h\|termios\.h\|dirent\.h\|windows\.h\|curses\.h\|sys\/[^>]*\)>.*/\1/p' "$file")
  done < <(find "$dir" -name '*.cpp' -o -name '*.h' | sort)
done

if [ "$faults" -ne 0 ]; then
  echo "$faults includes against the layers"
  exit 1
fi
echo "every include follows the layers"
