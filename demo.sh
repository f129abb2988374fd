#!/usr/bin/env bash
# Builds every program (kel, kelrecv, kelpkt, kelstr, kelsubs, kelcheck and
# kelnode in build/bin) and runs kel in a demo BBS (build/demo), passing its
# arguments on:
#   ./demo.sh          the menus
#   ./demo.sh /F       a full update of the demo network, as a batch run
# The demo BBS is kept between runs, CONFIG.KEL too; remove build/demo to start afresh.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh build-essential cmake ninja-build pkg-config libncurses-dev nlohmann-json3-dev

# The options of an existing build tree (test.sh's, with its tests) are kept.
cmake -S . -B build -G Ninja >/dev/null
# Quiet, so that nothing of it stands above kel's screen; its output is shown
# only when it fails.
[ -x build/bin/kel ] || echo "Building the programs; the first time takes a while."
build_log=build/demo-build.log
if ! cmake --build build --target kel kelrecv kelpkt kelstr kelsubs kelcheck kelnode make_demo_bbs \
  >"$build_log" 2>&1; then
  cat "$build_log" >&2
  echo "demo.sh: the build failed; its output is above and in $build_log" >&2
  exit 1
fi

if [ ! -d build/demo ]; then
  build/bin/make_demo_bbs build/demo
fi

cd build/demo
status=0
../bin/kel "$@" || status=$?
exit "$status"
