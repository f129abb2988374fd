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
expect_help_then_quit
echo "PASS"
