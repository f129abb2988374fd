#!/usr/bin/env bash
# The demo BBS in a real terminal, menu by menu: each sub-menu's screen and
# prompt, its help page on Ctrl-O, the keys that only echo, the network
# information screen with the demo network's values, the program and version
# screens, and the quit that gives the terminal back as it was.
set -euo pipefail
BIN_DIR=${1:?usage: menus.sh BIN_DIR}
. "$(dirname "$0")/tmux_lib.bash"

"$BIN_DIR/make_demo_bbs" "$work/bbs" >/dev/null
start_terminal
type_line "stty -g > '$work/stty.before'; cd '$work/bbs' && '$BIN_DIR/kel'; echo EXIT=\$?; stty -g > '$work/stty.after'"
expect_screen '\[PAUSE\]' "no pause prompt under the banner"
press Space
expect_screen '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$' "main menu prompt"

# menu KEY SCREEN-TITLE HELP-TITLE PROMPT: enter, check the help page, go back.
menu() {
  local key=$1 title=$2 help=$3 prompt=$4
  press "$key"
  expect_screen "$title" "$key: no screen $title"
  expect_screen "$prompt" "$key: no prompt $prompt"
  press C-o
  expect_screen "^ *$help" "$key: Ctrl-O shows no $help"
  expect_screen '\[PAUSE\]' "$key: the help page does not wait"
  press Space
  expect_screen "$prompt *\$" "$key: no prompt after the help page"
  press q
  expect_screen 'KEL Main Menu' "$key: Q does not lead back to the main menu"
  expect_screen '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$' "$key: main prompt not back"
}
menu g 'KEL GC Menu' 'Help: GC Menu' '@1 PrairieNet GC Menu \[\?=Menu\]:'
menu n 'KEL NC Menu' 'Help: NC Menu' '@1 PrairieNet NC Menu \[\?=Menu\]:'
menu s 'KEL SC Menu' 'Help: SC Menu' '@1 PrairieNet SC Menu \[\?=Menu\]:'
menu r 'KEL Information Menu' 'Help: Information Menu' 'Information Menu \[\?=Menu\]:'
menu o 'KEL Options Menu' 'Help: Options Menu' 'Options Menu \[\?=Menu\]:'

# Keys that are taken and only echoed.
press g
expect_screen 'GC Menu \[\?=Menu\]: *$' "GC menu"
press p
expect_screen 'GC Menu \[\?=Menu\]: P$' "P is not echoed in the GC menu"
press q
expect_screen '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$' "main prompt"
press a
expect_screen 'Main Menu \[\?=Menu\]: A$' "A is not echoed"

press i
expect_screen '^Network Type  : WWIV$' "information screen"
expect_screen '^Network Name  : PrairieNet$' "network name"
expect_screen '^Own Node      : @1$' "own node"
expect_screen '^Nodes in Net  : 12$' "node count"
expect_screen '^System Name   : Prairie Point BBS$' "system name"
expect_screen '^Net Coord\.    : Yes$' "NC line"
expect_screen '^Group Coord\.  : No$' "GC line"

press p
expect_screen '^ +KEL v0\.65 compiled on [A-Z][a-z]{2} [0-9]{2} [0-9]{4}, ' "program information"
press r
expect_screen 'Information Menu \[\?=Menu\]: *$' "information menu"
press v
expect_screen '^Durmaven v0\.65$' "version screen"

# Escape asks, no stays in the sub-menu; Q there returns without a question.
press Escape
expect_screen 'Are you sure you want to quit\? *$' "Escape does not ask"
press n
expect_screen 'Information Menu \[\?=Menu\]: *$' "no does not stay in the sub-menu"
press q
expect_screen '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$' "main prompt"
press +
expect_screen '^ +CoastFido Main Menu \[\?=Menu\]: *$' "+ does not switch networks"
press -
expect_screen '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$' "- does not switch back"
press Escape
expect_screen 'Are you sure you want to quit\? *$' "no quit question"
press y
expect_screen '^EXIT=0$' "kel did not end with exit code 0"
expect_screen '^kel-test\$ *$' "shell prompt not back"
sleep 0.2
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal modes not restored"
echo "PASS"
