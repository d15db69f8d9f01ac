# SPDX-License-Identifier: GPL-3.0-or-later
# A private desktop for the checks in this folder, sourced by each: a virtual
# X screen with openbox, a session bus with the accessibility bus, and empty
# home, config and data folders, all in one temporary folder `$work` that is
# removed on exit with every process started here (KEEP_WORK=1 keeps it).
# Set SCREEN_SIZE (default 1024x768) before sourcing.

work=$(mktemp -d)
session_pids=()

# Stops the processes started here, newest first; one that ignores SIGTERM
# for five seconds gets SIGKILL.
stop_session() {
  local pid tick
  for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
    pid=${session_pids[i]}
    kill "$pid" 2>/dev/null || continue
    for ((tick = 0; tick < 25; tick++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.2
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  # Orca starts speech-dispatcher, which keeps its pid in the runtime folder.
  local speechd="$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid"
  [[ ! -f "$speechd" ]] || kill "$(cat "$speechd")" 2>/dev/null || true
  [[ -z "${DBUS_SESSION_BUS_PID:-}" ]] || kill "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
  [[ -n "${KEEP_WORK:-}" ]] || rm -rf "$work"
}
trap stop_session EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts a command in the background and keeps its pid for stop_session.
start() {
  "$@" &
  session_pids+=($!)
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1 tick
  shift
  for ((tick = 0; tick < seconds * 5; tick++)); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_RUNTIME_DIR="$work/run" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR LANGUAGE LC_ALL
export LANG=C.UTF-8

# The server picks a free display itself and says which. -noreset keeps it
# from resetting whenever its last client leaves, as a poll's xprop does: a
# client connecting then (openbox) would be refused.
mkfifo "$work/display"
Xvfb -displayfd 3 -noreset -screen 0 "${SCREEN_SIZE:-1024x768}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
session_pids+=($!)
read -r -t 20 display_number <"$work/display" || fail "Xvfb did not start"
export DISPLAY=":$display_number"

eval "$(dbus-launch --sh-syntax)"
start /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1
start openbox >"$work/openbox.log" 2>&1
wait_for 10 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"

# The id of the one visible window named exactly $1, if there is one.
window_named() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}
there() { test -n "$(window_named "$1")"; }
gone() { test -z "$(window_named "$1")"; }
