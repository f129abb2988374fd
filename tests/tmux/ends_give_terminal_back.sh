#!/usr/bin/env bash
# However kel ends while it holds the terminal, the shell gets it back as it
# was: its modes (echo, line editing) and its own screen. With the screen on
# the terminal kel holds it through curses; with standard output redirected
# it reads the keys in raw mode. Each end: the quit question, SIGTERM,
# SIGHUP, SIGINT, and the keys' input ending.
set -euo pipefail
BIN_DIR=${1:?usage: ends_give_terminal_back.sh BIN_DIR}
. "$(dirname "$0")/tmux_lib.bash"

"$BIN_DIR/make_demo_bbs" "$work/bbs" >/dev/null
start_terminal

kel_pid() {
  pgrep -n -x kel -P "$(tmux -L "$socket" display-message -p -t test '#{pane_pid}')"
}

# wait_for_pause WHERE: until kel waits at the banner's pause, on the screen
# or in the transcript that its redirected output makes.
wait_for_pause() {
  local i
  for ((i = 0; i < 50; i++)); do
    if [ "$1" = screen ]; then
      screen_text | grep -q '\[PAUSE\]' && return 0
    else
      grep -q '\[PAUSE\]' "$work/transcript" 2>/dev/null && return 0
    fi
    sleep 0.1
  done
  fail "$1: kel does not wait at the banner's pause"
}

# end_kel END: quit, input (kel reads a pipe that closes), or a signal.
end_kel() {
  case $1 in
    quit)
      press Space
      sleep 0.3
      press q
      sleep 0.3
      press y
      ;;
    input) ;;
    *) kill "-$1" "$(kel_pid)" ;;
  esac
}

n=0
for where in screen transcript; do
  redirect=""
  [ "$where" = transcript ] && redirect=" > '$work/transcript'"
  for end in quit TERM HUP INT input; do
    n=$((n + 1))
    case $end in quit) code=0 ;; *) code=1 ;; esac
    feed=""
    # The keys' pipe closes after a second; no signal.
    [ "$end" = input ] && feed="sleep 1 | "
    rm -f "$work/transcript"
    type_line "clear; stty -g > '$work/before'; cd '$work/bbs' && $feed'$BIN_DIR/kel'$redirect; echo END$n=\$?; stty -g > '$work/after'"
    [ "$end" = input ] || wait_for_pause "$where"
    end_kel "$end"
    expect_screen "^END$n=$code\$" "$where, $end: kel did not end with exit code $code" 10
    expect_screen '^kel-test\$ *$' "$where, $end: shell prompt not back"
    sleep 0.2
    cmp -s "$work/before" "$work/after" || fail "$where, $end: terminal modes not restored"
    [ "$(tmux -L "$socket" display-message -p -t test '#{alternate_on}')" = 0 ] ||
      fail "$where, $end: the terminal is left on the alternate screen"
  done
done
echo "PASS"
