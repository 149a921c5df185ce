# Sourced by the scripts that run the Windows programs under Wine.
#
# use_japanese_locale FOLDER: Wine takes its code page from the locale: the
# system's ja_JP.UTF-8 when it has one, else one compiled into FOLDER (a
# broken one shows every window title as "??????").
#
# start_wine_display: an X server (Xvfb) with a window manager (openbox)
# for Wine's windows, on a display number of its own; exports DISPLAY. It
# must come before the first Wine call (a Wine started without one never
# shows a window), and without a window manager Wine waits 2 s for every
# window that closes. stop_wine_display ends both.

# Wine's menu builder would put the installed program's shortcuts and icons
# into the desktop of whoever runs the tests (~/.local/share/applications):
# it stays off for every Wine call.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"

use_japanese_locale() {
  export LANG=ja_JP.UTF-8
  if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
    export LOCPATH="$1"
    if [ ! -d "$LOCPATH/ja_JP.UTF-8" ]; then
      mkdir -p "$LOCPATH"
      localedef -i ja_JP -f UTF-8 "$LOCPATH/ja_JP.UTF-8"
    fi
  fi
}

start_wine_display() {
  local number tries
  for number in $(seq 90 120); do
    { [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; } && continue
    Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    wine_display_server=$!
    export DISPLAY=":$number"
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
  if [ -n "${wine_display_manager:-}" ]; then kill "$wine_display_manager" 2>/dev/null || true; fi
  if [ -n "${wine_display_server:-}" ]; then kill "$wine_display_server" 2>/dev/null || true; fi
}
