#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# End-to-end test of the configurator: the real VelmConfig.exe over the
# sample filters, in a fresh Wine prefix on an Xvfb display of its
# own, worked from outside by velmconfig_e2e_driver.exe (run under the same
# Wine). Checks the program's manifest, the filter list, the panes and
# their tabs, that OK stores a changed setting and Cancel does not, with the
# mouse and with the keyboard alone (keys typed on the display with
# xdotool), and that an empty category opens an empty window that OK and
# Cancel close. On a screen of another dpi (--dpi, 96 unless given) it
# checks the layout, the filter names and the keyboard only. Saves a
# screenshot of the window with the first filter's pane as
# ARTIFACTS/velmconfig-<dpi>dpi.png.
# Usage: velmconfig_e2e.sh --program EXE --filters DLL --driver EXE --artifacts DIR [--dpi N]
set -uo pipefail

PROGRAM= FILTERS= DRIVER= ARTIFACTS= DPI=96
while [ $# -gt 0 ]; do
    case $1 in
    --program) PROGRAM=$2 ;;
    --filters) FILTERS=$2 ;;
    --driver) DRIVER=$2 ;;
    --artifacts) ARTIFACTS=$2 ;;
    --dpi) DPI=$2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
    shift 2
done
for file in "$PROGRAM" "$FILTERS" "$DRIVER"; do
    [ -f "$file" ] || { echo "missing $file" >&2; exit 2; }
done
[ -n "$ARTIFACTS" ] || { echo "no --artifacts directory" >&2; exit 2; }
[[ "$DPI" =~ ^[1-9][0-9]*$ ]] || { echo "--dpi takes a whole number" >&2; exit 2; }
for tool in wine wineboot wineserver winepath Xvfb xdotool import convert python3; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done

SETTINGS='HKCU\Software\Velm\Sample Filters'
DECODER="Velm Sample Decoder"
BROKEN="Velm Sample Partly Broken"
PAGELESS="Velm Sample Without Pages"
NOT_ACTIVATED="This page can not be activated"
MAIN_TITLE="Velm Q8 4.5 Configurator"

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
drive_quietly() {
    OUT=$(timeout 30 wine "$DRIVER" "$@" 2>"$WORK/driver.err" | tr -d '\r')
    local status=$? # the driver's, as pipefail is set
    if [ "$status" -ne 0 ]; then
        printf '%s\n' "$OUT" | sed 's/^/    /'
        cat "$WORK/driver.err"
        fail "driver $* exited with $status"
    fi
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
    wine "$PROGRAM" >"$WORK/program.log" 2>&1 &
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

# Every filter name is drawn whole inside the tree, with no scroll bar.
check_names_fit() {
    drive tree
    expect "tree-hscroll no"
    local width
    read -r width _ <<<"$(field tree-client)"
    while read -r _ index left _ right _; do
        [ "$right" -gt "$left" ] && [ "$right" -le "$width" ] ||
            fail "item $index ends at $right in a tree $width wide"
    done < <(printf '%s\n' "$OUT" | grep '^item-text ')
    [ "$(printf '%s\n' "$OUT" | grep -c '^item-text ')" -eq 2 ] || fail "not every item measured"
}

# The program carries its manifest: well-formed, asking for the themed
# common controls, no elevation, and awareness of the screen's dpi.
check_manifest() {
    drive_quietly manifest "$(winepath -w "$PROGRAM" 2>/dev/null)"
    printf '%s\n' "$OUT" >"$WORK/manifest.xml"
    python3 - "$WORK/manifest.xml" <<'PYTHON' || fail "the manifest does not say what it should"
import sys
import xml.etree.ElementTree as tree

v1, v3 = "{urn:schemas-microsoft-com:asm.v1}", "{urn:schemas-microsoft-com:asm.v3}"
settings2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
settings2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
root = tree.parse(sys.argv[1]).getroot()
controls = [i.attrib for i in root.iter(v1 + "assemblyIdentity")
            if i.get("name") == "Microsoft.Windows.Common-Controls"]
level = [e.get("level") for e in root.iter(v3 + "requestedExecutionLevel")]
aware = [e.text.strip() for e in root.iter(settings2005 + "dpiAware")]
awareness = [e.text.strip() for e in root.iter(settings2016 + "dpiAwareness")]
facts = {
    "common controls 6": [c.get("version") for c in controls] == ["6.0.0.0"]
    and controls[0].get("processorArchitecture") == "*",
    "as invoker": level == ["asInvoker"],
    "dpi aware": aware == ["true"],
    "per monitor, else the system's dpi": awareness == ["PerMonitorV2, System"],
}
for fact, holds in facts.items():
    print("    manifest: %s %s" % (fact, "yes" if holds else "NO"))
sys.exit(0 if all(facts.values()) else 1)
PYTHON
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
if [ "$DPI" -ne 96 ]; then
    timeout 20 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$DPI" /f \
        >/dev/null 2>&1 || fail "could not set the screen's dpi"
fi
SCREENSHOT=$ARTIFACTS/velmconfig-${DPI}dpi.png

if [ "$DPI" -ne 96 ]; then
    note "at $DPI dpi: the layout scaled, the names whole, the keyboard"
    timeout 30 wine regsvr32 /s "$FILTERS" || fail "regsvr32 failed"
    start_program
    check_layout
    check_names_fit
    sleep 0.5 # let the window finish painting
    screenshot "$SCREENSHOT"
    await "focus ok" focus
    tab_through Tab cancel tree tabs "page-control 1101"
    keys ctrl+Tab
    await "page 1201" pane
    keys Escape
    await "focus page-control 1201" focus
    keys Return
    expect_closed
    echo "PASS: VelmConfig at $DPI dpi; screenshot in $SCREENSHOT"
    exit 0
fi

note "the program's manifest"
check_manifest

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
check_names_fit
sleep 0.5 # let the window finish painting
screenshot "$SCREENSHOT"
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
drive choose 1201 1
expect "choice 1201 1"
drive press ok
expect_closed
expect_setting Decoder "High Quality" 0x1
expect_setting Decoder "Buffer Frames" 0x18
expect_setting Decoder "Output Format" 0x1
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

note "by keyboard: the Tab order both ways; a check box with Space, OK with Enter"
start_program
await "focus ok" focus
tab_through Tab cancel tree tabs "page-control 1101" "page-control 1102" ok
tab_through shift+Tab "page-control 1102" "page-control 1101" tabs tree cancel ok
tab_through Tab cancel tree tabs "page-control 1101"
drive read 1101
expect "check 1101 1"
keys space
await "check 1101 0" read 1101
keys Return
expect_closed
expect_setting Decoder "High Quality" 0x0
expect_setting Decoder "Output Format" 0x1

note "by keyboard: the next page with Ctrl+Tab, its list with Tab and Down, OK with Enter"
start_program
await "focus ok" focus
keys ctrl+Tab
await "page 1201" pane
tab_through Tab cancel tree tabs "page-control 1201"
drive read 1201
expect "choice 1201 1"
keys Down
await "choice 1201 2" read 1201
keys Return
expect_closed
expect_setting Decoder "Output Format" 0x2
expect_setting Decoder "High Quality" 0x0

note "by keyboard: pages both ways, a page that cannot be activated, Escape in a page, Cancel"
start_program
tab_through Tab cancel tree tabs
keys Right
await "pane tabs 2 selected 1" pane
keys ctrl+Next
await "pane tabs 2 selected 0" pane
keys ctrl+shift+Tab
await "pane tabs 2 selected 1" pane
keys ctrl+Prior
await "pane tabs 2 selected 0" pane
# The arrows do not go round: Left on the first tab stays there.
keys Left
tab_through shift+Tab tree
drive pane
expect "pane tabs 2 selected 0"
# The next filter, whose first page cannot be activated: its message, then
# its second page.
keys Down
answer_box_by_keyboard "$NOT_ACTIVATED"
await "page 1301" pane
expect "pane tabs 2 selected 1"
# Choosing that page by keyboard is refused as a click is.
keys ctrl+Tab
answer_box_by_keyboard "$NOT_ACTIVATED"
await "page 1301" pane
expect "pane tabs 2 selected 1"
tab_through Tab tabs "page-control 1301"
keys 4 2
await "number 1301 42" read 1301
keys Escape
tab_through Tab ok
drive pane
expect "page 1301"
tab_through Tab cancel
keys Escape
expect_closed
expect_setting "Partly Broken" Volume 0x37
expect_setting Decoder "Output Format" 0x2

note "after unregistration: an empty window that Cancel closes"
timeout 30 wine regsvr32 /s /u "$FILTERS" || fail "regsvr32 /u failed"
check_empty_window cancel

echo "PASS: VelmConfig end to end; screenshot in $SCREENSHOT"
