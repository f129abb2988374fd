#!/usr/bin/env bash
# The rows kel leaves on the terminal at exit are in the terminal's own
# colours: on a light terminal (black on white here) its screen's black would
# otherwise stand behind the text alone, in bars of uneven length. A batch
# run's question is asked in them too.
set -euo pipefail
BIN_DIR=${1:?usage: exit_rows.sh BIN_DIR}
. "$(dirname "$0")/tmux_lib.bash"

# An SGR sequence that sets a foreground or background colour.
COLOUR_SGR=$'\e\\[[0-9;]*(3[0-9]|4[0-9]|9[0-7]|10[0-7])[;m]'

# No colour of its own: an SGR sequence that sets a foreground or background.
expect_default_colours() {
  local number rows
  number=$(screen_text | grep -nE -- "$1" | tail -n 1 | cut -d: -f1)
  [ -n "$number" ] || fail "no row \"$1\" after exit"
  rows=$(screen_with_colours | sed -n "${number}p")
  grep -Eq "$COLOUR_SGR" <<<"$rows" &&
    fail "the row \"$1\" is left in colours: $(cat -v <<<"$rows")"
  return 0
}

"$BIN_DIR/make_demo_bbs" "$work/bbs" >/dev/null
for term in screen-256color xterm; do
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  socket="kel-test-$$-$term"
  start_terminal "$term"
  tmux -L "$socket" set-option -t test window-style 'fg=black,bg=white' >/dev/null
  type_line "clear; cd '$work/bbs' && '$BIN_DIR/kel'; echo EXIT=\$?"
  expect_screen '\[PAUSE\]' "$term: no pause prompt under the banner"
  press Space
  expect_screen '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$' "$term: main menu prompt"
  press q
  press y
  expect_screen '^EXIT=0$' "$term: kel did not end with exit code 0"
  expect_default_colours 'Thank you for using KEL\. Good-bye!'
  expect_default_colours 'Are you sure you want to quit\?'
  expect_default_colours 'Main Menu \[\?=Menu\]: Q'
done

# A batch send that ends before curses takes the terminal.
type_line "clear; cd '$work/bbs' && '$BIN_DIR/kel' /F; echo EXIT=\$?"
expect_screen '^EXIT=0$' "kel /F did not end with exit code 0"
expect_default_colours 'Thank you for using KEL\. Good-bye!'
expect_default_colours '^Reading File$'

# A batch run that asks (the ping, SUBS.INF being there) waits in the
# terminal's own colours too: no window painted in the screen's black.
touch "$work/bbs/NETS/PRAIRIE/SUBS.INF"
type_line "clear; cd '$work/bbs' && '$BIN_DIR/kel' /P; echo EXIT=\$?"
expect_screen 'SUBS\.INF exists, do you wish to delete it\? *$' "kel /P does not ask about SUBS.INF"
screen_with_colours | grep -Eq "$COLOUR_SGR" &&
  fail "the question of kel /P waits on a screen in colours: $(screen_with_colours | cat -v)"
press n
expect_screen '^EXIT=0$' "kel /P did not end with exit code 0"
expect_default_colours 'SUBS\.INF exists, do you wish to delete it\? No'
echo "PASS"
