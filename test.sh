#!/usr/bin/env bash
# Builds kel with its tests (warnings as errors) and runs the whole suite:
# first the normal build in build/, then the same suite under AddressSanitizer
# and UndefinedBehaviorSanitizer in build/sanitize. Both include the fuzz
# harnesses run over their seed corpora (fuzz/corpus/), through a plain driver.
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
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEL_TESTS=ON -DKEL_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

# Any finding of a sanitizer ends its process with a failure, leaks included.
export ASAN_OPTIONS=abort_on_error=0:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEL_TESTS=ON \
  -DKEL_WERROR=ON -DKEL_SANITIZE=ON
cmake --build build/sanitize -j "$jobs"
# The tmux tests run here too: they wait for what they expect on the screen
# rather than for fixed times, so the sanitizers' slower start is no race.
ctest --test-dir build/sanitize --output-on-failure -j "$jobs" --timeout 600

# The Windows programs, cross-built with mingw-w64 in build/windows; their
# unit and black-box tests run under wine, in a wine prefix of that build tree
# (made on first use; no window is ever opened). The build itself runs kelstr.exe
# under wine to make the resource files.
scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine wine64
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEL_TESTS=ON -DKEL_WERROR=ON
if ! build/windows/wine-run.sh cmd /c exit 0 >/dev/null 2>&1; then
  echo "*** wine cannot run Windows programs on this machine: the Windows programs are" \
    "built, their tests are SKIPPED ***" >&2
  cmake --build build/windows -j "$jobs" --target kel kelrecv kelstr
  exit 0
fi
cmake --build build/windows -j "$jobs"
ctest --test-dir build/windows --output-on-failure -j "$jobs" --timeout 300
