#!/usr/bin/env bash
# The options form and the colour editor in a real terminal: the highlight
# (black on light grey) moving under the terminal's own arrow keys with
# wrap-around, Y and N acting at once, Esc leaving; a colour saved in the
# editor, shown in its new colour in the next list and in use on the next
# screen; and both in CONFIG.KEL once kel has ended.
set -euo pipefail
BIN_DIR=${1:?usage: options_colours.sh BIN_DIR}
. "$(dirname "$0")/tmux_lib.bash"

# Black on light grey, as one SGR sequence or two.
HIGHLIGHT=$'(\e\\[30m\e\\[47m|\e\\[30;47m|\e\\[47;30m)'

# wait_for_coloured REGEX SECONDS: true once a line of the coloured screen matches.
wait_for_coloured() {
  local pattern=$1 seconds=${2:-5} i
  for ((i = 0; i < seconds * 10; i++)); do
    if screen_with_colours | grep -Eq -- "$pattern"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# expect_highlight LABEL LETTER: the value after LABEL is LETTER, in the highlight.
expect_highlight() {
  wait_for_coloured "$1 : $HIGHLIGHT$2" 5 || fail "highlight not on \"$1\" showing $2"
  local lines
  lines=$(screen_with_colours | grep -Ec -- "$HIGHLIGHT[YN]" || true)
  [ "$lines" = 1 ] || fail "the highlight is on $lines lines"
}

"$BIN_DIR/make_demo_bbs" "$work/bbs" >/dev/null
start_terminal
type_line "cd '$work/bbs' && '$BIN_DIR/kel'; echo EXIT=\$?"
expect_screen '\[PAUSE\]' "no pause prompt under the banner"
press Space
expect_screen '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$' "main menu prompt"
press o
expect_screen 'Options Menu \[\?=Menu\]: *$' "options menu prompt"
press o
expect_screen '^Use KEL Colors                : N   Use Black and White           : N$' "form row 0"
expect_screen '^Expert Mode                   : N$' "form row 8"

expect_highlight 'Use KEL Colors               ' N
press Right
expect_highlight '   Use Black and White          ' N
# The cursor is hidden while the form waits: a block cursor on the
# highlighted letter would turn its colours back to those of every other.
cursor=$(tmux -L "$socket" display-message -p -t test '#{cursor_flag}')
[ "$cursor" = "0" ] || fail "the cursor shows on the form (cursor_flag $cursor)"
press Down
expect_highlight 'Send SSM with update         ' Y
press Left
expect_highlight '   Use Black and White          ' N
press Up
expect_highlight 'Use KEL Colors               ' N
press Up
expect_highlight 'Expert Mode                  ' N
press Down
expect_highlight 'Use KEL Colors               ' N
# Y and N act at once; help and Q do nothing here.
press y
expect_highlight 'Use KEL Colors               ' Y
press C-o q Enter
sleep 0.3
screen_text | grep -q 'Help:' && fail "Ctrl-O opened help on the form"
expect_highlight 'Use KEL Colors               ' Y
press Up Up Up
expect_highlight 'Send FBACKHDR.NET on update  ' Y
press n
expect_highlight 'Send FBACKHDR.NET on update  ' N
press Escape
expect_screen 'KEL Options Menu' "Esc does not leave the form"
expect_screen 'Options Menu \[\?=Menu\]: *$' "options menu prompt after the form"
cursor=$(tmux -L "$socket" display-message -p -t test '#{cursor_flag}')
[ "$cursor" = "1" ] || fail "the cursor is not back at the prompt after the form"

press c
expect_screen 'Change which \(0-7, Q=Quit\) \? *$' "colour editor"
expect_screen '^2\. Color #2 Yellow on Black, Intense$' "colour list"
press 2
expect_screen '^7\. White$' "colour chart"
expect_screen 'Foreground\? *$' "foreground question"
press 6
expect_screen 'Background\? *$' "background question"
press 1
expect_screen 'Intensified\? *$' "intensity question"
press y
expect_screen 'Blinking\? *$' "blink question"
press y
expect_screen '^Yellow on Blue, Intense, Blinking$' "preview"
expect_screen 'Is this OK\? *$' "confirmation"
press Enter
expect_screen '^Color Saved$' "not saved"
expect_screen 'Change which \(0-7, Q=Quit\) \? *$' "the list does not come again"
# Blinking yellow on blue, intense.
blinking=$'\e\\[5m'
wait_for_coloured "$blinking.*2\. Color #2 Yellow on Blue, Intense, Blinking" 5 ||
  fail "the next list does not show colour 2 in its new colour"
press q
expect_screen 'Options Menu \[\?=Menu\]: *$' "Q does not end the editor"
# The options menu's key letters are in colour 2: now blinking yellow on blue.
wait_for_coloured "$blinking[^ ]*\[O\]" 5 || fail "the next screen does not use the new colour"
press q
expect_screen '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$' "main menu prompt"
press q
expect_screen 'Are you sure you want to quit\? *$' "no quit question"
press y
expect_screen '^EXIT=0$' "kel did not end with exit code 0"
expect_screen '^kel-test\$ *$' "shell prompt not back"
cursor=$(tmux -L "$socket" display-message -p -t test '#{cursor_flag}')
[ "$cursor" = "1" ] || fail "the cursor is not given back to the shell"

config=$(find "$work/bbs" -iname config.kel | head -1)
[ -n "$config" ] || fail "no CONFIG.KEL"
flags=$(od -An -tu2 -j872 -N2 "$config" | tr -d ' ')
# SSM (0x20) and own colours (0x08); FBACKHDR.NET on update cleared.
[ "$flags" = 40 ] || fail "flags in CONFIG.KEL are $flags"
colour=$(od -An -tx1 -j1024 -N1 "$config" | tr -d ' ')
[ "$colour" = 9e ] || fail "colour 2 in CONFIG.KEL is $colour"
echo "PASS"
