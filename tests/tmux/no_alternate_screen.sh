#!/usr/bin/env bash
# On terminals without an alternate screen (the Linux console, vt100) the last
# screen stays where it is once kel ends, and the shell goes on right below
# the last words: no line of a start-up message is scrolled away, and the
# farewell line is followed by the shell's next line.
set -euo pipefail
BIN_DIR=${1:?usage: no_alternate_screen.sh BIN_DIR}
. "$(dirname "$0")/tmux_lib.bash"

mkdir "$work/not-a-bbs"
"$BIN_DIR/make_demo_bbs" "$work/bbs" >/dev/null
for term in linux vt100; do
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  socket="kel-test-$$-$term"
  start_terminal "$term"
  type_line "clear; cd '$work/not-a-bbs' && '$BIN_DIR/kel'; echo EXIT=\$?"
  expect_screen '^EXIT=1$' "$term: kel did not end with exit code 1"
  [ "$(screen_text | head -n 1)" = "CONFIG.DAT NOT FOUND." ] ||
    fail "$term: the first line of the message was scrolled away"

  type_line "clear; cd '$work/bbs' && '$BIN_DIR/kel'; echo EXIT=\$?"
  expect_screen '\[PAUSE\]' "$term: no pause prompt under the banner"
  press Space
  expect_screen 'KEL Main Menu' "$term: main menu screen not shown"
  press q
  press y
  expect_screen '^EXIT=0$' "$term: kel did not end with exit code 0"
  screen_text | grep -A 1 'Thank you for using KEL\. Good-bye!' | tail -n 1 | grep -q '^EXIT=0$' ||
    fail "$term: the shell does not go on right below the farewell line"
done
echo "PASS"
