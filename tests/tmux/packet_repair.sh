#!/usr/bin/env bash
# A batch send in a real terminal finds P2.NET ending inside a packet: the
# line that says the cut-short packet was cut off is still on the screen once
# kel has ended and the terminal is given back.
set -euo pipefail
BIN_DIR=${1:?usage: packet_repair.sh BIN_DIR}
. "$(dirname "$0")/tmux_lib.bash"

"$BIN_DIR/make_demo_bbs" "$work/bbs" >/dev/null
(cd "$work/bbs" && "$BIN_DIR/kel" /S >/dev/null)
packets=$(find "$work/bbs" -iname p2.net)
[ -n "$packets" ] || fail "the first send left no P2.NET"
whole=$(stat -c %s "$packets")
truncate -s $((whole - 50)) "$packets"

start_terminal
type_line "cd '$work/bbs' && '$BIN_DIR/kel' /S; echo EXIT=\$?"
expect_screen '^EXIT=0$' "kel did not end with exit code 0"
expect_screen 'P2\.NET ended inside a packet; its last [0-9]+ bytes were cut off' \
  "the repair of P2.NET was not reported on the screen"
[ "$(stat -c %s "$packets")" -eq "$whole" ] || fail "P2.NET does not hold one whole packet"
echo "PASS"
