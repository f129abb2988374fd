#!/usr/bin/env bash
# A window smaller than the screen: kel says what size it needs and what size
# the window has (in one line, or wrapped at words in a narrow window), takes
# no key meanwhile, and paints the whole screen again once the window is big
# enough; at the start (80x20), narrowed down to 20x5, and when a 50-row
# window shrinks to 20 rows while kel runs.
set -euo pipefail
BIN_DIR=${1:?usage: small_window.sh BIN_DIR}
. "$(dirname "$0")/tmux_lib.bash"

resize() { tmux -L "$socket" resize-window -t test -x "$1" -y "$2"; }

"$BIN_DIR/make_demo_bbs" "$work/bbs" >/dev/null
start_terminal screen-256color 20
type_line "clear; cd '$work/bbs' && '$BIN_DIR/kel'; echo EXIT=\$?"
expect_screen '^kel needs 80x25; this window is 80x20$' "no message in a window of 80x20"
screen_text | grep -q 'PAUSE' && fail "the screen is drawn into a window too small for it"
# The banner's pause takes no key while its screen is out of sight.
press Space
sleep 0.5
resize 80 25
expect_screen '\[PAUSE\]' "the banner is not painted again in a window of 80x25"
expect_screen '^ {11}║ {11}K E L   -   Network Update Utility {11}║' "the banner is not whole"
screen_text | grep -q 'kel needs' && fail "the message stays"
press Space
expect_screen '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$' "main menu prompt"
resize 60 25
expect_screen '^kel needs 80x25; this window is 60x25$' "no message in a window of 60x25"
# Narrower than the message: wrapped at its words, no word cut at the edge.
for size in 30x10 20x5; do
  resize "${size%x*}" "${size#*x}"
  expect_screen "^this window is $size\$" "no whole second line in a window of $size"
  [ "$(screen_text | head -n 1)" = 'kel needs 80x25;' ] ||
    fail "the message does not start on a line of its own in a window of $size"
done
resize 80 25
expect_screen '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$' "no main menu prompt once wide enough"
press q
expect_screen 'Are you sure you want to quit\?' "no quit question"
press y
expect_screen '^EXIT=0$' "kel did not end with exit code 0"

# 50 rows, shrunk to 20 while the menu waits: the screen needs all 50.
tmux -L "$socket" kill-server >/dev/null 2>&1 || true
socket="kel-test-$$-tall"
start_terminal screen-256color 50
type_line "clear; cd '$work/bbs' && '$BIN_DIR/kel'; echo EXIT=\$?"
expect_screen '\[PAUSE\]' "no pause prompt under the banner"
press Space
expect_screen '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$' "main menu prompt"
resize 80 20
expect_screen '^kel needs 80x50; this window is 80x20$' "no message once shrunk to 20 rows"
# No key counts meanwhile: this O does not open the options menu.
press o
sleep 0.5
resize 80 50
expect_screen '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$' "the menu is not painted again"
expect_screen 'KEL Main Menu' "the menu screen is not painted again"
screen_text | grep -q 'Options Menu' && fail "a key typed in the small window was taken"
press o
expect_screen 'Options Menu \[\?=Menu\]: *$' "a key does not work once the window is big again"
press Escape
expect_screen 'Are you sure you want to quit\?' "no quit question"
press y
expect_screen '^EXIT=0$' "kel did not end with exit code 0"

# Ctrl-C in a window too small ends the run as an interrupt does.
resize 80 20
# The terminal takes its new size in tmux's next round, not at once.
sleep 0.5
type_line "clear; cd '$work/bbs' && '$BIN_DIR/kel'; echo EXIT=\$?"
expect_screen '^kel needs 80x25; this window is 80x20$' "no message in a window of 80x20"
press C-c
expect_screen '^EXIT=1$' "Ctrl-C does not end the run in a window too small"
echo "PASS"
