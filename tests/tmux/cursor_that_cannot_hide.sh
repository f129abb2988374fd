#!/usr/bin/env bash
# On a terminal that cannot hide its cursor (no civis) but can set its style
# (Ss, Se), the options form gets an underline cursor, so that the
# highlighted letter keeps its colours under it; the terminal's own cursor
# style is put back at the next prompt and at exit. Read from the bytes kel
# writes to the terminal.
set -euo pipefail
BIN_DIR=${1:?usage: cursor_that_cannot_hide.sh BIN_DIR}
. "$(dirname "$0")/tmux_lib.bash"

command -v tic >/dev/null 2>&1 || skip "tic is not installed"
mkdir "$work/terminfo"
cat >"$work/terminfo/kel-nocivis.src" <<'SRC'
kel-nocivis|a terminal that cannot hide its cursor,
	civis@, Ss=\E[%p1%d q, Se=\E[2 q, use=xterm-256color,
SRC
tic -x -o "$work/terminfo" "$work/terminfo/kel-nocivis.src" 2>/dev/null ||
  skip "tic cannot build a description from xterm-256color"

UNDERLINE=$'\e[4 q'
RESET=$'\e[2 q'
# The cursor style that kel set last: "underline", "reset" or "none".
last_style() {
  local bytes
  bytes=$(cat "$work/raw.out" 2>/dev/null || true)
  local u=${bytes##*"$UNDERLINE"} r=${bytes##*"$RESET"}
  if [ "$u" = "$bytes" ] && [ "$r" = "$bytes" ]; then
    echo none
  elif [ ${#u} -lt ${#r} ]; then
    echo underline
  else
    echo reset
  fi
}
expect_style() {
  local i
  for ((i = 0; i < 50; i++)); do
    [ "$(last_style)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "$2 (the last cursor style is $(last_style))"
}

"$BIN_DIR/make_demo_bbs" "$work/bbs" >/dev/null
start_terminal
tmux -L "$socket" pipe-pane -o -t test "cat > '$work/raw.out'"
type_line "cd '$work/bbs' && TERMINFO='$work/terminfo' TERM=kel-nocivis '$BIN_DIR/kel'; echo EXIT=\$?"
expect_screen '\[PAUSE\]' "no pause prompt under the banner"
press Space
expect_screen '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$' "main menu prompt"
expect_style reset "the cursor is not the terminal's own at the prompt"
press o
expect_screen 'Options Menu \[\?=Menu\]: *$' "options menu prompt"
press o
expect_screen '^Expert Mode                   : N$' "options form"
expect_style underline "no underline cursor on the options form"
press Escape
expect_screen 'Options Menu \[\?=Menu\]: *$' "options menu prompt after the form"
expect_style reset "the cursor's style is not put back after the form"
press Escape
expect_screen 'Are you sure you want to quit\?' "no quit question"
press y
expect_screen '^EXIT=0$' "kel did not end with exit code 0"
expect_style reset "the cursor's style is not put back at exit"
echo "PASS"
