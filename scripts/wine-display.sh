# Sourced: an X server (Xvfb) with a window manager (openbox) for Wine's
# windows, on a display number of its own. start_wine_display exports
# DISPLAY; stop_wine_display ends both.
start_wine_display() {
  local number
  for number in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] && continue
    Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    wine_display_server=$!
    export DISPLAY=":$number"
    local tries
    for tries in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$number" ] && break
      sleep 0.1
    done
    openbox --sm-disable >/dev/null 2>&1 &
    wine_display_manager=$!
    sleep 0.5
    return 0
  done
  echo "no free X display" >&2
  return 1
}

stop_wine_display() {
  [ -n "${wine_display_manager:-}" ] && kill "$wine_display_manager" 2>/dev/null || true
  [ -n "${wine_display_server:-}" ] && kill "$wine_display_server" 2>/dev/null || true
}
