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

expect_help_then_quit 15
echo "PASS"
