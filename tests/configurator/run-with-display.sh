#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Runs a Windows test program that opens windows: under Wine, in the Wine
# prefix given (made on first use), on an X display of its own unless one is
# set. A prefix of its own keeps the Wine desktop process, which binds to
# the display, apart from the console-only test programs.
# Usage: run-with-display.sh PREFIX LOADER PROGRAM [ARGS...]
#   LOADER: Wine's loader of the program's architecture (the 64-bit one for
#   a 64-bit program, which the 32-bit loader of Debian's "wine" would hand
#   on to a child process through start.exe; see e2e/e2e_session.sh)
set -uo pipefail
export WINEPREFIX=$1
WINE=$2
shift 2
# WINEARCH: win32 for the 32-bit build (the default), win64 for the 64-bit one.
export WINEARCH=${WINEARCH:-win32} WINEDEBUG=${WINEDEBUG:--all}
# VELMCONFIG_DPI: the screen's dpi in this prefix (Wine's own, 96, unless given).
DPI=${VELMCONFIG_DPI:-}

run() {
    bash "$(dirname "$0")/../../scripts/wine-prefix.sh" "$WINEPREFIX" || return 1
    # No window manager runs on the test display: windows that Wine left to
    # one would wait for it on every hide and destroy.
    if ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
        "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
        wineserver -w
    fi
    if [ -n "$DPI" ] && ! grep -q "\"LogPixels\"=dword:$(printf %08x "$DPI")" "$WINEPREFIX/user.reg"; then
        "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$DPI" /f >/dev/null 2>&1
        wineserver -w
    fi
    "$WINE" "$@"
    local status=$?
    wineserver -w
    return $status
}

if [ -n "${DISPLAY:-}" ]; then
    run "$@"
else
    # Again, on a display large enough that no test window is held back by
    # the screen size.
    exec xvfb-run -a -s "-screen 0 1600x1200x24" bash "$0" "$WINEPREFIX" "$WINE" "$@"
fi
