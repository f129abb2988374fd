#!/usr/bin/env bash
# kel in a real terminal: the banner centred in its colours, the pause prompt
# that waits, the main menu with its prompt, the help page of Ctrl-O, and the
# quit that leaves the terminal as it was with the farewell line shown.
set -euo pipefail
BIN_DIR=${1:?usage: startup.sh BIN_DIR}
. "$(dirname "$0")/tmux_lib.bash"

"$BIN_DIR/make_demo_bbs" "$work/bbs" >/dev/null
start_terminal
type_line "cd '$work/bbs' && '$BIN_DIR/kel'; echo EXIT=\$?"

expect_banner_then_main_menu

press C-o
expect_screen '^ *Help: Main Menu' "Ctrl-O shows no help page of the main menu"
expect_screen '\[PAUSE\]' "the help page does not wait"
press Space
# The prompt goes on waiting under the help page.
expect_screen '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$' "no prompt after the help page"
press q
expect_screen 'Are you sure you want to quit\?' "no quit question"
press y
expect_screen '^EXIT=0$' "kel did not end with exit code 0"
expect_screen 'Thank you for using KEL\. Good-bye!' "farewell line not left on the screen"
expect_screen '^kel-test\$ *$' "shell prompt not back"
echo "PASS"
