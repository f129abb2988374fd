#!/usr/bin/env bash
# kel /F started from a shell on a terminal, as a sysop runs a send by hand:
# it ends by itself with exit code 0, and the last rows of its screen (the
# dots and "Reading File" of each file sent, the farewell line) stay above the
# shell's next line, on terminals with an alternate screen and without one.
set -euo pipefail
BIN_DIR=${1:?usage: batch_send.sh BIN_DIR}
. "$(dirname "$0")/tmux_lib.bash"

"$BIN_DIR/make_demo_bbs" "$work/bbs" >/dev/null
for term in screen-256color xterm-256color linux; do
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  socket="kel-test-$$-$term"
  start_terminal "$term"
  type_line "clear; cd '$work/bbs' && '$BIN_DIR/kel' /F; echo EXIT=\$?"
  expect_screen '^EXIT=0$' "$term: kel /F did not end with exit code 0"
  screen_text | grep -B 1 '^EXIT=0$' | head -n 1 | grep -q 'Thank you for using KEL\. Good-bye!' ||
    fail "$term: the farewell line is not right above the shell's next line"
  [ "$(screen_text | grep -c '^Reading File$')" -ge 3 ] || fail "$term: the rows of the send are gone"
  screen_text | grep -q '^\.\.*$' || fail "$term: no row of dots"
done
echo "PASS"
