#!/bin/bash
# The long soak, outside ./test.sh: 10,000 runs of `kel /F` on a network of
# 32,767 nodes killed with SIGKILL at random moments (half in the classic
# form, half in WWIV 5's), each followed by a run to its end, and the
# crash-state study with every state checked. Its figures go into
# docs/RELIABILITY.md between the soak markers.
#
#   tests/crash/soak.sh [BUILD_DIR] [KILLS]     (defaults: build, 10000)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
kills=${2:-10000}
cmake --build "$build" -j 4 --target crash_state_test kel kel_recording >/dev/null
log=$(mktemp)
trap 'rm -f "$log"' EXIT
started=$(date +%s)
status=0
KEL_BIN_DIR="$PWD/$build/bin" KEL_CRASH_STATES=all KEL_SOAK_KILLS=$kills \
  "$build/tests/crash/crash_state_test" >"$log" 2>&1 || status=$?
seconds=$(($(date +%s) - started))
grep -E '^(crash states|kill soak)' "$log"
[ "$status" -eq 0 ] || { grep -A3 Failure "$log" | head -40; echo "soak: problems found" >&2; }

figures=$(
  echo "Measured $(date -u +%Y-%m-%d) by \`tests/crash/soak.sh $build $kills\` in ${seconds} s:"
  echo
  echo "| Part | Figures |"
  echo "|---|---|"
  grep -E '^(crash states|kill soak)' "$log" | sed -E 's/^([^:]*): (.*)$/| \1 | \2 |/'
)
doc=docs/RELIABILITY.md
python3 - "$doc" "$figures" <<'PY'
import sys
path, figures = sys.argv[1], sys.argv[2]
text = open(path).read()
start, end = "<!-- soak figures -->", "<!-- end of soak figures -->"
a, b = text.index(start) + len(start), text.index(end)
open(path, "w").write(text[:a] + "\n" + figures + "\n" + text[b:])
PY
exit "$status"
