# SPDX-License-Identifier: BSD-2-Clause
# What the end-to-end tests of VelmConfig.exe share (sourced, not run): a
# session of their own (an Xvfb display, a fresh Wine prefix, both ended on
# exit), the driver (velmconfig_e2e_driver.exe, run under the same Wine) and
# its output, keys typed on the display as a user types them, the program's
# start and end, the main window's layout rules, registry values and
# screenshots. The test sets PROGRAM and DRIVER (and DPI, 96 unless set,
# and WINE, the loader its programs run in, "wine" unless set) and calls
# begin_session first.
#
# Wine's loader of the programs' own architecture (for the 64-bit build the
# 64-bit loader, as ctest runs that build's programs): Debian's "wine"
# starts every program in the 32-bit loader, which passes a 64-bit one on to
# a child process through start.exe and ShellExecuteEx, a hand-over that has
# failed now and then ("ShellExecuteEx failed: Internal error": the child
# ended before its start was complete). In the loader of its architecture a
# program is the process that the test starts.

MAIN_TITLE="Velm Q8 4.5 Configurator"
DPI=${DPI:-96}
WINE=${WINE:-wine}
E2E_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() {
    echo "FAIL: $*"
    exit 1
}
note() { echo "--- $*"; }

# Runs a driver command; its lines (without carriage returns) go to $OUT.
# The driver says why whenever it fails. A failure with nothing said but
# Wine's own error lines is Wine not getting the program going (seen now and
# then on a loaded two-core machine, in either loader): the log says so and
# the command runs once more; a second failure fails the test.
drive_quietly() {
    local attempt status
    for attempt in 1 2; do
        OUT=$(WINEDEBUG=err+all,fixme-all timeout 30 "$WINE" "$DRIVER" "$@" 2>"$WORK/driver.err" |
            tr -d '\r')
        status=$? # the driver's, as pipefail is set
        [ "$status" -eq 0 ] && return 0
        [ "$attempt" -eq 1 ] && [ "$status" -ne 124 ] && [ -z "$OUT" ] &&
            ! grep -Eqv '^([0-9a-f]+:)?err:|^wine: ' "$WORK/driver.err" || break
        echo "    (Wine did not run the driver, status $status$(tr -d '\r' <"$WORK/driver.err" |
            head -n 3 | sed 's/^/; /' | tr -d '\n'): once more)"
    done
    printf '%s\n' "$OUT" | sed 's/^/    /'
    tr -d '\r' <"$WORK/driver.err"
    fail "driver $* exited with $status"
}
drive() {
    drive_quietly "$@"
    printf '%s\n' "$OUT" | sed 's/^/    /'
}
# Runs a driver command again until it prints the line, for up to five
# seconds: typed keys reach the program in their own time.
await() { # line, driver command...
    local line=$1 tries=0
    shift
    while :; do
        drive_quietly "$@"
        printf '%s\n' "$OUT" | grep -Fxq -- "$line" && break
        [ "$tries" -lt 50 ] || {
            printf '%s\n' "$OUT" | sed 's/^/    /'
            fail "expected the line \"$line\" from driver $*"
        }
        tries=$((tries + 1))
        sleep 0.1
    done
    echo "    $line"
}
# Waits until the display's keyboard focus is on the program's window of
# this title: keys typed before then reach no window.
await_x_focus() { # title
    local tries=0 name
    while :; do
        name=$(timeout 5 xdotool getwindowfocus getwindowname 2>/dev/null)
        [ "$name" = "$1" ] && break
        [ "$tries" -lt 100 ] || fail "the display's keyboard focus is on \"$name\", not on \"$1\""
        tries=$((tries + 1))
        sleep 0.05
    done
}
# Waits for the message box that the last keys opened and closes it with
# Enter; afterwards the keys go to the main window again.
answer_box_by_keyboard() { # text
    drive box 5 leave
    expect "box-text $1"
    await_x_focus "$(field box-caption)"
    keys Return
    drive box 5 gone
    await_x_focus "$MAIN_TITLE"
}
# Types keys on the display, as a user does (xdotool's key names), one by one.
keys() {
    echo "  keys $*"
    local key
    for key in "$@"; do
        timeout 10 xdotool key "$key" || fail "xdotool could not type $key"
    done
}
# After each key, the focus is on the next control given.
tab_through() { # key, focus...
    local key=$1 stop
    shift
    for stop in "$@"; do
        keys "$key"
        await "focus $stop" focus
    done
}
# The last driver command printed exactly this line.
expect() {
    printf '%s\n' "$OUT" | grep -Fxq -- "$1" || fail "expected the line \"$1\""
}
refute() {
    ! printf '%s\n' "$OUT" | grep -Fq -- "$1" || fail "did not expect \"$1\""
}
# The value of a "name value..." line of the last driver command.
field() {
    printf '%s\n' "$OUT" | awk -v name="$1" '$1 == name { $1 = ""; sub(/^ /, ""); print; exit }'
}

start_program() {
    "$WINE" "$PROGRAM" >"$WORK/program.log" 2>&1 &
    APP_PID=$!
    drive wait-window 30
    await_x_focus "$MAIN_TITLE"
}

# The program has closed its window and ended.
expect_closed() {
    drive wait-gone 10
    local waited=0
    while kill -0 "$APP_PID" 2>/dev/null; do
        [ "$waited" -lt 100 ] || fail "VelmConfig.exe is still running after its window closed"
        sleep 0.1
        waited=$((waited + 1))
    done
    wait "$APP_PID" 2>/dev/null
    APP_PID=
}

# A REG_DWORD value as 0x..., or "missing".
registry_dword() { # key value
    local line
    line=$(timeout 20 "$WINE" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        awk -v name="$2" 'index($0, name) && /REG_DWORD/ { print $NF }')
    echo "${line:-missing}"
}

# Pixels given for a 96-dpi screen on this one, rounded to nearest.
px() { echo $((($1 * DPI + 48) / 96)); }

# The main window is laid out by its fixed rules, in pixels of a 96-dpi
# screen: page area from x 164 to 4 pixels short of the right edge and 48
# short of the bottom, separator and tree ending 40 short of it, the tree
# 149 wide, Cancel 10 from the right and 30 from the bottom, OK 5 to its
# left. Each number is scaled for the screen's dpi.
check_layout() {
    drive layout
    expect "screen-dpi $DPI"
    expect "common-controls 6"
    local cx cy
    read -r cx cy <<<"$(field client)"
    read -r tl tt tr tb <<<"$(field tree)"
    read -r pl pt pr pb <<<"$(field pane)"
    read -r sl st sr sb <<<"$(field separator)"
    read -r ol ot or ob <<<"$(field ok)"
    read -r cl ct cr cb <<<"$(field cancel)"
    local left
    left=$(px 164)
    [ "$pl" -eq "$left" ] && [ "$pr" -eq $((cx - $(px 4))) ] && [ "$pb" -eq $((cy - $(px 48))) ] &&
        [ "$pt" -eq "$tt" ] || fail "page area at $pl $pt $pr $pb in $cx x $cy"
    [ "$sl" -eq "$left" ] && [ "$sr" -eq $((cx - $(px 4))) ] && [ "$sb" -eq $((cy - $(px 40))) ] ||
        fail "separator at $sl $st $sr $sb"
    [ $((tr - tl)) -eq "$(px 149)" ] && [ "$tb" -eq $((cy - $(px 40))) ] && [ "$tr" -lt "$pl" ] ||
        fail "tree at $tl $tt $tr $tb"
    [ "$cr" -eq $((cx - $(px 10))) ] && [ "$ct" -eq $((cy - $(px 30))) ] ||
        fail "Cancel at $cl $ct $cr $cb"
    [ "$or" -eq $((cl - $(px 5))) ] && [ "$ot" -eq "$ct" ] && [ $((or - ol)) -eq $((cr - cl)) ] ||
        fail "OK at $ol $ot $or $ob"
    [ "$ot" -gt "$sb" ] || fail "the buttons are not below the separator"
}

# Saves the main window's part of the screen.
screenshot() { # file
    drive layout
    read -r left top right bottom <<<"$(field window)"
    mkdir -p "$(dirname "$1")"
    timeout 20 import -display "$DISPLAY" -window root \
        -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$1" ||
        fail "no screenshot"
    # A window that was drawn has far more than a handful of colours.
    local colours
    colours=$(convert "$1" -format %k info:)
    echo "    $1: $((right - left)) x $((bottom - top)), $colours colours"
    [ "$colours" -gt 8 ] || fail "the screenshot looks empty"
}

# Ends what the session started: the program, the prefix's wineserver, the
# display, the work folder.
cleanup() {
    if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then kill "$APP_PID" 2>/dev/null; fi
    if [ -d "$WINEPREFIX" ]; then
        timeout 20 wineserver -k >/dev/null 2>&1
        timeout 20 wineserver -w >/dev/null 2>&1
    fi
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    fi
    rm -rf "$WORK"
}

# The session: a work folder, a fresh Wine prefix of the architecture
# asked for (WINEARCH, win32 unless set) and an X display of its own at the
# screen dpi asked for (DPI), all gone again when the script exits.
begin_session() { # name
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
    export WINEPREFIX=$WORK/prefix WINEARCH=${WINEARCH:-win32} WINEDEBUG=-all
    # No Mono or Gecko installers: nothing here needs them, and they would
    # wait for an answer on the display.
    export WINEDLLOVERRIDES="mscoree=;mshtml="
    XVFB_PID= APP_PID=
    trap cleanup EXIT
    trap 'exit 1' INT TERM

    note "X display and Wine prefix"
    exec 3>"$WORK/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    exec 3>&-
    for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
    [ -s "$WORK/display" ] || fail "Xvfb did not start"
    export DISPLAY=:$(head -n1 "$WORK/display")
    echo "    display $DISPLAY, prefix $WINEPREFIX"
    bash "$E2E_HERE/../../../scripts/wine-prefix.sh" "$WINEPREFIX" >"$WORK/wineboot.log" 2>&1 ||
        fail "no Wine prefix: $(cat "$WORK/wineboot.log")"
    # No window manager runs on this display: windows that Wine left to one
    # would wait for it on every hide and destroy.
    timeout 20 "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 ||
        fail "could not set the X11 driver's Managed setting"
    if [ "$DPI" -ne 96 ]; then
        timeout 20 "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$DPI" /f \
            >/dev/null 2>&1 || fail "could not set the screen's dpi"
    fi
}
