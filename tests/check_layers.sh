#!/usr/bin/env bash
# Fails when a source file includes a header of a library above its own, so
# that the libraries stay in layers:
#   platform < records < terminal < resources < netupdate, settings_ui < app
# with packet beside records (on the platform alone), kelrecv on the
# packet layouts and the platform, and tools/ on the records, the packet
# layouts and the platform. Tests and their helpers may also use tools/.
# Only platform/ includes the operating system's headers.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# The directories a library's sources may include from, besides its own.
allowed_for() {
  case $1 in
    platform) echo "platform" ;;
    records) echo "records platform" ;;
    packet) echo "packet platform" ;;
    terminal) echo "terminal records platform" ;;
    resources) echo "resources terminal records platform" ;;
    netupdate) echo "netupdate packet resources terminal records platform" ;;
    settings_ui) echo "settings_ui resources terminal records platform" ;;
    app) echo "app netupdate settings_ui packet resources terminal records platform" ;;
    receiver) echo "receiver packet platform" ;;
    tools*) echo "tools packet records platform" ;;
  esac
}

# The library of an included header: its directory, tools' subdirectories
# as their own.
library_of() {
  case $1 in
    tools/*) echo "tools" ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

is_test_file() {
  case ${1##*/} in
    *_test.cpp | test_*.h | *_fixture.h) return 0 ;;
  esac
  return 1
}

faults=0
for dir in platform records packet terminal resources netupdate settings_ui app receiver \
  tools; do
  [ -d "$dir" ] || continue
  allowed=" $(allowed_for "$dir") "
  while IFS= read -r file; do
    extra=""
    if is_test_file "$file"; then extra=" tools "; fi
    while IFS= read -r header; do
      library=$(library_of "$header")
      [ -n "$library" ] || continue
      if [[ $allowed$extra != *" $library "* ]]; then
        echo "$file includes $header: $library lies above $dir"
        faults=$((faults + 1))
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done < <(find "$dir" -name '*.cpp' -o -name '*.h' | sort)
done

# Only platform/ knows the operating system: the product's other libraries
# include none of its headers (their tests may).
for dir in records packet terminal resources netupdate settings_ui app receiver; do
  [ -d "$dir" ] || continue
  while IFS= read -r file; do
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
