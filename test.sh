#!/usr/bin/env bash
# Builds kel with its tests (warnings as errors) and runs the whole suite:
# first the normal build in build/, then the same suite under AddressSanitizer
# and UndefinedBehaviorSanitizer in build/sanitize. Both include the fuzz
# harnesses run over their seed corpora (fuzz/corpus/), through a plain driver.
# Each build is a preset of CMakePresets.json (dev, sanitize, windows), which
# holds its settings, the tests' timeouts and the sanitizers' options.
set -euo pipefail
cd "$(dirname "$0")"

# clang and its runtime are for the fuzzing runs (fuzz/run.sh), not for the
# builds below, which use the system's compiler. dpkg-dev and file work out
# the Debian package's dependencies and lintian checks the package as Debian
# does; groff, man-db and mandoc check the manual pages; nlohmann-json3-dev
# reads WWIV 5's config.json.
scripts/install-deps.sh build-essential cmake ninja-build pkg-config libncurses-dev nlohmann-json3-dev \
  googletest libgtest-dev tmux locales clang libclang-rt-14-dev \
  dpkg-dev file lintian groff-base man-db mandoc

jobs=$(nproc)
cmake --preset dev
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

# Any finding of a sanitizer ends its process with a failure, leaks included
# (the preset's ASAN_OPTIONS and UBSAN_OPTIONS, for the programs that the
# build runs as for the tests). The tmux tests run here too: they wait for
# what they expect on the screen rather than for fixed times, so the
# sanitizers' slower start is no race.
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

# The Windows programs, cross-built with mingw-w64 in build/windows; their
# unit and black-box tests run under wine, in a wine prefix of that build tree
# (made on first use; no window is ever opened). The build itself runs kelstr.exe
# under wine to make the resource files.
scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine wine64
cmake --preset windows
if ! build/windows/wine-run.sh cmd /c exit 0 >/dev/null 2>&1; then
  echo "*** wine cannot run Windows programs on this machine: the Windows programs are" \
    "built, their tests are SKIPPED ***" >&2
  cmake --build --preset windows -j "$jobs" --target kel kelrecv kelstr
  exit 0
fi
cmake --build --preset windows -j "$jobs"
ctest --preset windows -j "$jobs"
