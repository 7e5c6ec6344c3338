#!/usr/bin/env bash
# Runs a Windows test program that opens windows: under Wine, in the Wine
# prefix given (made on first use), on an X display of its own unless one is
# set. A prefix of its own keeps the Wine desktop process, which binds to
# the display, apart from the console-only test programs.
# Usage: run-with-display.sh PREFIX PROGRAM [ARGS...]
set -uo pipefail
export WINEPREFIX=$1
shift
export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}

run() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        wineboot -i >/dev/null 2>&1
        wineserver -w
    fi
    wine "$@"
    local status=$?
    wineserver -w
    return $status
}

if [ -n "${DISPLAY:-}" ]; then
    run "$@"
else
    export -f run
    # Large enough that no test window is held back by the screen size.
    xvfb-run -a -s "-screen 0 1600x1200x24" bash -c 'run "$@"' run "$@"
fi
