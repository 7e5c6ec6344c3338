#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# End-to-end test of the configurator: the real VelmConfig.exe over the
# sample filters, in a fresh Wine prefix on an Xvfb display of its
# own, worked from outside by velmconfig_e2e_driver.exe (run under the same
# Wine). Checks the filter list, the panes and their tabs, that OK stores a
# changed setting and Cancel does not, and that an empty category opens an
# empty window that OK and Cancel close. Saves a screenshot of the window
# with the first filter's pane as ARTIFACTS/velmconfig.png.
# Usage: velmconfig_e2e.sh --program EXE --filters DLL --driver EXE --artifacts DIR
set -uo pipefail

PROGRAM= FILTERS= DRIVER= ARTIFACTS=
while [ $# -gt 0 ]; do
    case $1 in
    --program) PROGRAM=$2 ;;
    --filters) FILTERS=$2 ;;
    --driver) DRIVER=$2 ;;
    --artifacts) ARTIFACTS=$2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
    shift 2
done
for file in "$PROGRAM" "$FILTERS" "$DRIVER"; do
    [ -f "$file" ] || { echo "missing $file" >&2; exit 2; }
done
[ -n "$ARTIFACTS" ] || { echo "no --artifacts directory" >&2; exit 2; }
for tool in wine wineboot wineserver Xvfb import convert; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done

SETTINGS='HKCU\Software\Velm\Sample Filters'
DECODER="Velm Sample Decoder"
BROKEN="Velm Sample Partly Broken"
PAGELESS="Velm Sample Without Pages"
NOT_ACTIVATED="This page can not be activated"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/velmconfig-e2e.XXXXXX")
# A 32-bit prefix for the 32-bit build; WINEARCH=win64 for the 64-bit one.
export WINEPREFIX=$WORK/prefix WINEARCH=${WINEARCH:-win32} WINEDEBUG=-all
# No Mono or Gecko installers: nothing here needs them, and they would wait
# for an answer on the display.
export WINEDLLOVERRIDES="mscoree=;mshtml="
XVFB_PID= APP_PID=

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
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "FAIL: $*"
    exit 1
}
note() { echo "--- $*"; }

# Runs a driver command; its lines (without carriage returns) go to $OUT.
drive() {
    OUT=$(timeout 30 wine "$DRIVER" "$@" 2>"$WORK/driver.err" | tr -d '\r')
    local status=$? # the driver's, as pipefail is set
    printf '%s\n' "$OUT" | sed 's/^/    /'
    if [ "$status" -ne 0 ]; then
        cat "$WORK/driver.err"
        fail "driver $* exited with $status"
    fi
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
    wine "$PROGRAM" >"$WORK/program.log" 2>&1 &
    APP_PID=$!
    drive wait-window 30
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

# A REG_DWORD below $SETTINGS as 0x..., or "missing".
setting() { # subkey value
    local line
    line=$(timeout 20 wine reg query "$SETTINGS\\$1" /v "$2" 2>/dev/null | tr -d '\r' |
        awk -v name="$2" 'index($0, name) && /REG_DWORD/ { print $NF }')
    echo "${line:-missing}"
}
expect_setting() { # subkey value expected
    local actual
    actual=$(setting "$1" "$2")
    echo "    $1\\$2 = $actual"
    [ "$actual" = "$3" ] || fail "$1\\$2 is $actual, expected $3"
}

# The main window is laid out by its fixed rules: page area from x 164 to 4
# pixels short of the right edge and 48 short of the bottom, separator and
# tree ending 40 short of it, the tree 149 wide, Cancel 10 from the right
# and 30 from the bottom, OK 5 to its left.
check_layout() {
    drive layout
    local cx cy
    read -r cx cy <<<"$(field client)"
    read -r tl tt tr tb <<<"$(field tree)"
    read -r pl pt pr pb <<<"$(field pane)"
    read -r sl st sr sb <<<"$(field separator)"
    read -r ol ot or ob <<<"$(field ok)"
    read -r cl ct cr cb <<<"$(field cancel)"
    [ "$pl" -eq 164 ] && [ "$pr" -eq $((cx - 4)) ] && [ "$pb" -eq $((cy - 48)) ] &&
        [ "$pt" -eq "$tt" ] || fail "page area at $pl $pt $pr $pb in $cx x $cy"
    [ "$sl" -eq 164 ] && [ "$sr" -eq $((cx - 4)) ] && [ "$sb" -eq $((cy - 40)) ] ||
        fail "separator at $sl $st $sr $sb"
    [ $((tr - tl)) -eq 149 ] && [ "$tb" -eq $((cy - 40)) ] && [ "$tr" -le "$pl" ] ||
        fail "tree at $tl $tt $tr $tb"
    [ "$cr" -eq $((cx - 10)) ] && [ "$ct" -eq $((cy - 30)) ] || fail "Cancel at $cl $ct $cr $cb"
    [ "$or" -eq $((cl - 5)) ] && [ "$ot" -eq "$ct" ] && [ $((or - ol)) -eq $((cr - cl)) ] ||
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

# An empty category: an empty list, no pane, and the button closes the window.
check_empty_window() { # ok|cancel
    drive enumerate
    expect "monikers 0"
    start_program
    drive tree
    expect "items 0"
    drive pane
    expect "pane none"
    drive press "$1"
    expect_closed
}

note "X display and Wine prefix"
exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$WORK/display")
echo "    display $DISPLAY, prefix $WINEPREFIX"
bash "$(dirname "$0")/../../../scripts/wine-prefix.sh" "$WINEPREFIX" >"$WORK/wineboot.log" 2>&1 ||
    fail "no Wine prefix: $(cat "$WORK/wineboot.log")"
# No window manager runs on this display: windows that Wine left to one
# would wait for it on every hide and destroy.
timeout 20 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 ||
    fail "could not set the X11 driver's Managed setting"

note "before registration: an empty window that OK closes"
check_empty_window ok

note "registering the sample filters"
timeout 30 wine regsvr32 /s "$FILTERS" || fail "regsvr32 failed"
drive enumerate
expect "monikers 3"
expect "  name $DECODER"
expect "  name $BROKEN"
expect "  name $PAGELESS"
expect "  filter pages none"

note "the list, the panes and their tabs; a change with OK"
start_program
drive tree
expect "items 2"
expect "item 0 bold $DECODER"
expect "item 1 plain $BROKEN"
expect "tree-selection none"
refute "$PAGELESS"
drive pane
expect "pane tabs 2 selected 0"
expect "tab 0 General"
expect "tab 1 Output"
expect "page 1101 1102"
check_layout
sleep 0.5 # let the window finish painting
screenshot "$ARTIFACTS/velmconfig.png"
drive read 1101
expect "check 1101 0"
drive read 1102
expect "number 1102 8"

drive select "$BROKEN"
expect "box-text $NOT_ACTIVATED"
drive box 5
drive pane
expect "pane tabs 2 selected 1"
expect "tab 0 Unavailable"
expect "tab 1 Volume"
expect "page 1301"
drive tab 0
expect "box-text $NOT_ACTIVATED"
drive box 5
drive pane
expect "pane tabs 2 selected 1"
expect "page 1301"

drive select "$DECODER"
expect "selected"
drive pane
expect "pane tabs 2 selected 0"
expect "page 1101 1102"
drive tree
expect "item 0 bold $DECODER"
expect "tree-selection 0"
drive check 1101 1
expect "check 1101 1"
drive number 1102 24
expect "number 1102 24"
drive tab 1
expect "tab 1"
drive pane
expect "page 1201"
drive choose 1201 2
expect "choice 1201 2"
drive press ok
expect_closed
expect_setting Decoder "High Quality" 0x1
expect_setting Decoder "Buffer Frames" 0x18
expect_setting Decoder "Output Format" 0x2
# The other filter's pages were shown but not changed, so none was applied.
expect_setting "Partly Broken" Volume missing

note "the same kind of change with Cancel stores nothing"
start_program
drive read 1101
expect "check 1101 1"
drive read 1102
expect "number 1102 24"
drive check 1101 0
drive number 1102 5
drive select "$BROKEN"
drive box 5
drive number 1301 55
expect "number 1301 55"
drive press cancel
expect_closed
expect_setting Decoder "High Quality" 0x1
expect_setting Decoder "Buffer Frames" 0x18
expect_setting "Partly Broken" Volume missing

note "the second filter's working page stores its setting with OK"
start_program
drive select "$BROKEN"
drive box 5
drive read 1301
expect "number 1301 100"
drive number 1301 55
# Escape inside a page neither ends the pane nor reaches the main window.
drive escape 1301
expect "window open"
drive pane
expect "page 1301"
drive press ok
expect_closed
expect_setting "Partly Broken" Volume 0x37
expect_setting Decoder "High Quality" 0x1

note "after unregistration: an empty window that Cancel closes"
timeout 30 wine regsvr32 /s /u "$FILTERS" || fail "regsvr32 /u failed"
check_empty_window cancel

echo "PASS: VelmConfig end to end; screenshot in $ARTIFACTS/velmconfig.png"
