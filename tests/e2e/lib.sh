# SPDX-License-Identifier: MIT
# Shared by the end-to-end scripts; source it after `set -euo pipefail`.

# Polls a command every 0.1 s until it succeeds or the seconds run out.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# Stops the given background processes (empty arguments are skipped) and reaps them.
stop_processes() {
  local pid
  for pid in "$@"; do
    [[ -n $pid ]] || continue
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
}

# Starts a private X server (it picks a free display and writes its number into
# WORKDIR/display) and points the Qt programs run from here at it, without a
# sound server. -noreset keeps the server from starting over, and refusing
# connections for that moment, each time its last client leaves. Sets
# xvfb_pid; the caller stops it.
start_xvfb() {
  local workdir=$1
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$workdir/display" \
    2>"$workdir/xvfb.log" &
  xvfb_pid=$!
  wait_for 30 test -s "$workdir/display" || return 1
  export DISPLAY=":$(head -n1 "$workdir/display")"
  unset WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$workdir
  export PULSE_SERVER=unix:$workdir/no-such-socket
  # The programs keep their settings (the recent files) here, not in the home folder.
  export XDG_CONFIG_HOME=$workdir/config
}
