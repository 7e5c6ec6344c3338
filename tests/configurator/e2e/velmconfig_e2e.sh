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
#            [--wine LOADER]   (Wine's loader of the programs' architecture)
set -uo pipefail

PROGRAM= FILTERS= DRIVER= ARTIFACTS= DPI=96 WINE=wine
while [ $# -gt 0 ]; do
    case $1 in
    --program) PROGRAM=$2 ;;
    --filters) FILTERS=$2 ;;
    --driver) DRIVER=$2 ;;
    --artifacts) ARTIFACTS=$2 ;;
    --dpi) DPI=$2 ;;
    --wine) WINE=$2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
    shift 2
done
for file in "$PROGRAM" "$FILTERS" "$DRIVER"; do
    [ -f "$file" ] || { echo "missing $file" >&2; exit 2; }
done
[ -n "$ARTIFACTS" ] || { echo "no --artifacts directory" >&2; exit 2; }
[[ "$DPI" =~ ^[1-9][0-9]*$ ]] || { echo "--dpi takes a whole number" >&2; exit 2; }
for tool in "$WINE" wineboot wineserver winepath Xvfb xdotool import convert python3; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done

SETTINGS='HKCU\Software\Velm\Sample Filters'
DECODER="Velm Sample Decoder"
BROKEN="Velm Sample Partly Broken"
PAGELESS="Velm Sample Without Pages"
NOT_ACTIVATED="This page can not be activated"
# shellcheck source=e2e_session.sh
. "$(dirname "$0")/e2e_session.sh"

# A REG_DWORD below $SETTINGS as 0x..., or "missing".
setting() { # subkey value
    registry_dword "$SETTINGS\\$1" "$2"
}
expect_setting() { # subkey value expected
    local actual
    actual=$(setting "$1" "$2")
    echo "    $1\\$2 = $actual"
    [ "$actual" = "$3" ] || fail "$1\\$2 is $actual, expected $3"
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

begin_session velmconfig-e2e
SCREENSHOT=$ARTIFACTS/velmconfig-${DPI}dpi.png

if [ "$DPI" -ne 96 ]; then
    note "at $DPI dpi: the layout scaled, the names whole, the keyboard"
    timeout 30 "$WINE" regsvr32 /s "$FILTERS" || fail "regsvr32 failed"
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
timeout 30 "$WINE" regsvr32 /s "$FILTERS" || fail "regsvr32 failed"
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
timeout 30 "$WINE" regsvr32 /s /u "$FILTERS" || fail "regsvr32 /u failed"
check_empty_window cancel

echo "PASS: VelmConfig end to end; screenshot in $SCREENSHOT"
