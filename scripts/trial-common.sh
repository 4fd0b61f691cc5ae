# Shared by the fault trials (scripts/trial-*): each runs inside its own PID namespace (so
# that no other copy of the saver is seen and leftover processes can be counted) on its own
# virtual display, with a private home, configuration and temporary folder.

# Re-runs the calling script inside the namespace and on the display; returns when inside.
trial_enter() {
  if [ -n "${TV_TRIAL_INSIDE:-}" ]; then return 0; fi
  export TV_TRIAL_INSIDE=1
  local map=()
  if [ "$(id -u)" -ne 0 ]; then map=(--map-root-user); fi
  # bash stays the namespace's first process: it reaps whatever the saver leaves behind.
  exec unshare "${map[@]}" -pf --mount-proc bash -c \
    'xvfb-run -a -s "-screen 0 1024x768x24 +extension RANDR +extension GLX" bash "$0" "$@"; exit $?' \
    "$TRIAL_SCRIPT" "$@"
}

# A fresh private environment for the saver below $1.
trial_environment() {
  export HOME=$1/home XDG_CONFIG_HOME=$1/config TMPDIR=$1/tmp SDL_AUDIODRIVER=dummy
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$TMPDIR"
}

# Milliseconds as the seconds sleep takes.
trial_seconds() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }

# A random number in 0..$1.
trial_random() { echo $(((RANDOM * 32768 + RANDOM) % ($1 + 1))); }

# Waits up to $2 ms for the child process $1 to end and sets trial_status to its exit status
# (128 + signal when a signal ended it), or to "hang" after killing a process that would not
# end. Not for $(...): only this shell can wait for its child.
trial_wait() {
  local pid=$1 limit=$(($2 / 100)) i
  trial_status=0
  exec 3>&2 2>/dev/null  # not bash's own word on a killed job
  trial_wait_for "$pid" "$limit"
  exec 2>&3 3>&-
}

trial_wait_for() {
  local pid=$1 limit=$2 i
  for ((i = 0; i < limit; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    { wait "$pid"; } 2>/dev/null
    trial_status=hang
    return
  fi
  { wait "$pid"; } 2>/dev/null || trial_status=$?
}

# Names of the saver's processes still running (the saver and its gamma guard), waiting a
# little for the guard, which ends right after the saver.
trial_leftover_processes() {
  local i
  for ((i = 0; i < 30; i++)); do
    pgrep -x Tindervale.scr >/dev/null || pgrep -x tindervale-gam >/dev/null || return 0
    sleep 0.1
  done
  { pgrep -x -l Tindervale.scr; pgrep -x -l tindervale-gam; } | tr '\n' ' '
}

# Ends every process trial_leftover_processes names, one by one: inside the namespace only
# the trial's own processes are visible.
trial_kill_leftovers() {
  local pid
  for pid in $(pgrep -x Tindervale.scr) $(pgrep -x tindervale-gam); do kill -KILL "$pid"; done
}
