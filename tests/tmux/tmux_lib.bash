# Shared by the tmux tests: a shell in a detached 80x25 tmux terminal on a
# private server, and waiting for what the screen shows.
# Sourced with BIN_DIR set; defines `work`, a private directory removed at exit.

# A skip exits with 77, which CTest reports as a skip (SKIP_RETURN_CODE).
SKIP_CODE=77
skip() {
  echo "SKIP: $*"
  exit "$SKIP_CODE"
}

if ! command -v tmux >/dev/null 2>&1; then
  skip "tmux is not installed"
fi

# The screen is matched as UTF-8 text (box-drawing glyphs in patterns such as
# "═{56}"), whatever locale the suite was started in.
export LC_ALL=C.UTF-8

work=$(mktemp -d "${TMPDIR:-/tmp}/kel-tmux-XXXXXX")
socket="kel-test-$$-$RANDOM"
cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  rm -rf "$work" 2>/dev/null || { sleep 0.5; rm -rf "$work"; }
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  screen_text
  exit 1
}

# A plain shell with the prompt "kel-test$ " in a colour terminal of 80x25
# (start_terminal TERM ROWS for another height).
start_terminal() {
  local term=${1:-screen-256color} rows=${2:-25}
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y "$rows" -s test \
    "env -i PATH=/usr/local/bin:/usr/bin:/bin HOME='$work' HISTFILE=/dev/null TERM=$term LANG=C.UTF-8 \
     LC_ALL=C.UTF-8 PS1='kel-test\$ ' bash --norc --noprofile"
  tmux -L "$socket" set-option -t test status off >/dev/null
  wait_for 'kel-test\$' 5 || fail "no shell prompt"
}

type_line() { tmux -L "$socket" send-keys -t test -l "$1" && tmux -L "$socket" send-keys -t test Enter; }
press() { tmux -L "$socket" send-keys -t test "$@"; }
screen_text() { tmux -L "$socket" capture-pane -p -t test; }
screen_with_colours() { tmux -L "$socket" capture-pane -p -e -t test; }

# wait_for REGEX SECONDS: true once a line of the screen matches.
wait_for() {
  local pattern=$1 seconds=${2:-5} i
  for ((i = 0; i < seconds * 10; i++)); do
    if screen_text | grep -Eq -- "$pattern"; then return 0; fi
    sleep 0.1
  done
  return 1
}

expect_screen() { wait_for "$1" "${3:-5}" || fail "$2"; }

# The demo BBS's start: the banner centred in its colours, the pause under it
# that waits for a key, then the main menu and its prompt. $1: seconds to wait
# for the banner (a slow start under wine).
expect_banner_then_main_menu() {
  # 58 columns wide, so 11 blanks to the left of the frame.
  expect_screen '^ {11}║ {11}K E L   -   Network Update Utility {11}║' "banner not centred" "${1:-5}"
  expect_screen '^ {11}╔═{56}╗' "banner frame"
  expect_screen '^ {38}v0\.65' "version line not centred"
  local coloured
  coloured=$(screen_with_colours)
  # Colour slot 2 (yellow) for the title, slot 7 (light blue) for the frame.
  grep -Eq $'\e\\[(93|38;5;11|1;33)m *K E L' <<<"$coloured" || fail "title not in yellow"
  grep -Eq $'\e\\[(94|38;5;12|1;34)m *║' <<<"$coloured" || fail "frame not in light blue"

  expect_screen '\[PAUSE\]' "no pause prompt under the banner"
  sleep 1
  screen_text | grep -q 'KEL Main Menu' && fail "the pause prompt did not wait"
  press Space

  expect_screen 'KEL Main Menu' "main menu screen not shown"
  expect_screen '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$' "main menu prompt"
}

# At the demo BBS's main menu: the help page of Ctrl-O, then the quit that
# leaves the farewell line and gives the shell back with exit code 0. $1:
# seconds to wait for the end (a slow end under wine).
expect_help_then_quit() {
  press C-o
  expect_screen '^ *Help: Main Menu' "Ctrl-O shows no help page of the main menu"
  expect_screen '\[PAUSE\]' "the help page does not wait"
  press Space
  # The prompt goes on waiting under the help page.
  expect_screen '^ +@1 PrairieNet Main Menu \[\?=Menu\]: *$' "no prompt after the help page"
  press q
  expect_screen 'Are you sure you want to quit\?' "no quit question"
  press y
  expect_screen '^EXIT=0$' "kel did not end with exit code 0" "${1:-5}"
  expect_screen 'Thank you for using KEL\. Good-bye!' "farewell line not left on the screen"
  expect_screen '^kel-test\$ *$' "shell prompt not back"
}
