#!/usr/bin/env bash
# kel started outside a BBS in a real terminal: its message stays on the
# screen after the program has ended and the terminal is given back.
set -euo pipefail
BIN_DIR=${1:?usage: refusal.sh BIN_DIR}
. "$(dirname "$0")/tmux_lib.bash"

mkdir "$work/not-a-bbs"
start_terminal
type_line "cd '$work/not-a-bbs' && '$BIN_DIR/kel'; echo EXIT=\$?"
expect_screen '^EXIT=1$' "kel did not end with exit code 1"
expect_screen '^CONFIG\.DAT NOT FOUND\.' "first line of the message gone"
expect_screen '^KEL Must be run in the main bbs directory\.' "second line of the message gone"
expect_screen '^kel-test\$ *$' "shell prompt not back"
[ -z "$(ls -A "$work/not-a-bbs")" ] || fail "files left in a directory that is no BBS"
echo "PASS"
