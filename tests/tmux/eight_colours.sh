#!/usr/bin/env bash
# kel on terminals of 8 colours and 64 colour pairs (xterm, screen, the Linux
# console) shows the PC colours, intensity as bold: the banner's title in
# yellow, its frame in light blue, not only bold and plain text.
set -euo pipefail
BIN_DIR=${1:?usage: eight_colours.sh BIN_DIR}
. "$(dirname "$0")/tmux_lib.bash"

"$BIN_DIR/make_demo_bbs" "$work/bbs" >/dev/null
for term in xterm screen linux; do
  # A server of its own for each terminal: one that is still going away
  # cannot be started again at once.
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  socket="kel-test-$$-$term"
  start_terminal "$term"
  type_line "cd '$work/bbs' && '$BIN_DIR/kel'; echo EXIT=\$?"
  expect_screen '\[PAUSE\]' "$term: no pause prompt under the banner"
  coloured=$(screen_with_colours)
  title=$(grep -F 'K E L' <<<"$coloured")
  grep -Eq $'\e\\[(1;)?33m' <<<"$title" || fail "$term: title not in yellow: $(cat -v <<<"$title")"
  grep -Eq $'\e\\[1m' <<<"$title" || fail "$term: yellow without intensity"
  grep -Eq $'\e\\[(1;)?34m *║' <<<"$coloured" || fail "$term: frame not in blue"
  press Space
  expect_screen 'KEL Main Menu' "$term: main menu screen not shown"
  press q
  press y
  expect_screen '^EXIT=0$' "$term: kel did not end with exit code 0"
done
echo "PASS"
