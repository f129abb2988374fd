#!/usr/bin/env bash
# kel.exe in a console: wine's console on a tmux terminal stands for the
# Windows console. The banner in its colours from the program's own screen
# buffer, the pause that waits, Ctrl-C a key and not an end, the help page of
# Ctrl-O, and the quit that leaves the farewell line on the console.
set -euo pipefail
BIN_DIR=${1:?usage: console.sh BIN_DIR WINE_RUN}
WINE_RUN=${2:?usage: console.sh BIN_DIR WINE_RUN}
. "$(dirname "$0")/../tmux/tmux_lib.bash"

"$WINE_RUN" "$BIN_DIR/make_demo_bbs.exe" "$work/bbs" >/dev/null
start_terminal
type_line "cd '$work/bbs' && '$WINE_RUN' '$BIN_DIR/kel.exe'; echo EXIT=\$?"

expect_banner_then_main_menu 30

press C-c
sleep 1
screen_text | grep -q '^EXIT=' && fail "Ctrl-C ended kel"

press C-o
expect_screen '^ *Help: Main Menu' "Ctrl-O shows no help page of the main menu"
expect_screen '\[PAUSE\]' "the help page does not wait"
press Space
expect_screen '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$' "no prompt after the help page"
press q
expect_screen 'Are you sure you want to quit\?' "no quit question"
press y
expect_screen '^EXIT=0$' "kel did not end with exit code 0" 15
expect_screen 'Thank you for using KEL\. Good-bye!' "farewell line not left on the console"
expect_screen '^kel-test\$ *$' "shell prompt not back"
echo "PASS"
