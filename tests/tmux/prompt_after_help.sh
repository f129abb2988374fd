#!/usr/bin/env bash
# After a help page the prompt that was waiting is written again below it,
# so that the answer stands beside its question: at a menu, at the quit
# question (a no-question) and at the colour editor's yes-questions.
set -euo pipefail
BIN_DIR=${1:?usage: prompt_after_help.sh BIN_DIR}
. "$(dirname "$0")/tmux_lib.bash"

last_line() { screen_text | grep -v '^ *$' | tail -n 1; }

# expect_last_line REGEX WHAT: the last line with text on the screen matches.
expect_last_line() {
  local i
  for ((i = 0; i < 50; i++)); do
    if last_line | grep -Eq -- "$1"; then return 0; fi
    sleep 0.1
  done
  fail "$2 (the last line is \"$(last_line)\")"
}

# help_then_prompt REGEX: Ctrl-O, the help page's pause, then the prompt below it.
help_then_prompt() {
  press C-o
  expect_last_line '\[PAUSE\]' "no pause under the help page"
  press Space
  expect_last_line "$1" "the prompt is not written again below the help page"
}

"$BIN_DIR/make_demo_bbs" "$work/bbs" >/dev/null
start_terminal
type_line "cd '$work/bbs' && '$BIN_DIR/kel'; echo EXIT=\$?"
expect_screen '\[PAUSE\]' "no pause prompt under the banner"
press Space
expect_last_line '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$' "main menu prompt"
help_then_prompt '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$'
# Again, and the prompt then takes its key.
help_then_prompt '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$'
press o
expect_last_line 'Options Menu \[\?=Menu\]: *$' "options menu prompt"

# A yes-question of the colour editor (colours of kel's own set first).
press o
expect_screen '^Use KEL Colors' "options form"
press y Escape
expect_last_line 'Options Menu \[\?=Menu\]: *$' "options menu prompt after the form"
press c
expect_last_line 'Change which \(0-7, Q=Quit\) \? *$' "colour editor"
help_then_prompt 'Change which \(0-7, Q=Quit\) \? *$'
press 2 6 1
expect_last_line '^Intensified\? *$' "intensity question"
help_then_prompt '^Intensified\? *$'
press n
expect_screen '^Intensified\? No$' "the answer is not beside its question"
expect_last_line '^Blinking\? *$' "blink question"
press n
expect_last_line '^Is this OK\? *$' "confirmation"
press n
expect_last_line 'Change which \(0-7, Q=Quit\) \? *$' "colour editor list again"
press q
expect_last_line 'Options Menu \[\?=Menu\]: *$' "options menu prompt"
press q

# The quit question, a no-question.
expect_last_line '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$' "main menu prompt"
press Escape
expect_last_line 'Are you sure you want to quit\? *$' "no quit question"
help_then_prompt 'Are you sure you want to quit\? *$'
press n
expect_screen 'Are you sure you want to quit\? No$' "the answer is not beside the quit question"
press q
expect_last_line 'Are you sure you want to quit\? *$' "no quit question"
press y
expect_screen '^EXIT=0$' "kel did not end with exit code 0"
echo "PASS"
