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

# The set-up of a window script, called once at its top: a scratch directory
# ($workdir, removed at exit after the program in $program_pid and the X server
# are stopped), $here (the folder of these scripts), `fail` naming the script,
# and a private X server. NAME starts the script's messages.
xvfb_script() {
  script_name=$1
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  workdir=$(mktemp -d)
  xvfb_pid=
  program_pid=
  trap end_xvfb_script EXIT
  start_xvfb "$workdir" || fail "Xvfb did not start"
}

# The exit trap of xvfb_script; a script with more to do at exit calls it last,
# passing the exit status.
end_xvfb_script() {
  local status=${1:-$?}
  set +e
  stop_processes "$program_pid" "$xvfb_pid"
  rm -rf "$workdir"
  exit "$status"
}

# Says what went wrong, with the program's output, and fails the script.
fail() {
  echo "$script_name: $*" >&2
  [[ -f $workdir/program.log ]] && sed 's/^/  program: /' "$workdir/program.log" >&2
  exit 1
}

# Finds a visible window by a pattern of its title; its ids go to $workdir/found.
find_window() { xdotool search --onlyvisible --name "$1" >"$workdir/found" 2>/dev/null; }
gone() { ! find_window "$1"; }
# The whole screen, as $workdir/shot.ppm.
shot() {
  /usr/bin/import -window root "$workdir/shot.png" &&
    /usr/bin/convert "$workdir/shot.png" "$workdir/shot.ppm"
}
# Whether the plot's frame shows in the window at $X,$Y; its offset below the
# window's top (the menu bar) goes to $workdir/offset.
form_found() { shot && python3 "$here/form_offset.py" "$workdir/shot.ppm" "$X" "$Y" >"$workdir/offset"; }
# Whether the plot on screen, at $plot_left,$plot_top, equals the picture in the PPM file.
plot_equals() {
  shot && python3 "$here/picture_compare.py" "$workdir/shot.ppm" "$plot_left" "$plot_top" \
    "$1" 0 0 >"$workdir/compare.log"
}
