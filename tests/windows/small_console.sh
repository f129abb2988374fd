#!/usr/bin/env bash
# kel.exe in a console window smaller than its screen (wine's console on an
# 80x20 tmux terminal): one line says the size it needs and the size it has,
# no key counts, and Ctrl-C ends the run as Ctrl-Break does. (Wine's console
# does not follow a resize of its terminal; the repaint on growing is tested
# over the presenter's fake console.)
set -euo pipefail
BIN_DIR=${1:?usage: small_console.sh BIN_DIR WINE_RUN}
WINE_RUN=${2:?usage: small_console.sh BIN_DIR WINE_RUN}
. "$(dirname "$0")/../tmux/tmux_lib.bash"

"$WINE_RUN" "$BIN_DIR/make_demo_bbs.exe" "$work/bbs" >/dev/null
start_terminal screen-256color 20
type_line "cd '$work/bbs' && '$WINE_RUN' '$BIN_DIR/kel.exe'; echo EXIT=\$?"
expect_screen '^kel needs 80x25; this window is 80x20$' "no message in a console of 80x20" 30
screen_text | grep -q 'PAUSE' && fail "the screen is drawn into a console too small for it"
press Space
sleep 1
screen_text | grep -q 'kel needs 80x25' || fail "a key was taken in a console too small"
press C-c
expect_screen '^EXIT=1$' "Ctrl-C does not end the run in a console too small" 15
echo "PASS"
