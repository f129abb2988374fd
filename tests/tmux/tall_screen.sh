#!/usr/bin/env bash
# kel on a 50-row terminal uses all 50 rows, as on a PC screen in 50-line
# mode: the main menu and its help page fit together without scrolling, and
# the pause of a page comes only after 49 lines.
set -euo pipefail
BIN_DIR=${1:?usage: tall_screen.sh BIN_DIR}
. "$(dirname "$0")/tmux_lib.bash"

"$BIN_DIR/make_demo_bbs" "$work/bbs" >/dev/null
start_terminal screen-256color 50
type_line "clear; cd '$work/bbs' && '$BIN_DIR/kel'; echo EXIT=\$?"
expect_screen '\[PAUSE\]' "no pause prompt under the banner"
press Space
expect_screen '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$' "main menu prompt"
press C-o
expect_screen '^ *Help: Main Menu' "Ctrl-O shows no help page"
expect_screen '\[PAUSE\]' "the help page does not wait"
# On 25 rows the help page pushes the menu screen off the top.
screen_text | head -n 3 | grep -q 'KEL Main Menu' || fail "the screen was used as 25 rows"
press Space
press q
expect_screen 'Are you sure you want to quit\?' "no quit question"
press y
expect_screen '^EXIT=0$' "kel did not end with exit code 0"
echo "PASS"
