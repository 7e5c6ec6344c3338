#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# End-to-end test of VelmConfig with the decoder filter: the real
# VelmConfig.exe over the registered VelmMpegAudio.ax, in a fresh Wine prefix
# on an Xvfb display of its own, worked from outside by the configurator's
# driver and by keys typed on the display (tests/configurator/e2e). The
# filter is listed and its page opens; "fast" chosen on the page by keyboard
# and kept with OK reaches the next graph run (the registered filter in a
# real graph gives zavopt's PCM of the file); the same with Cancel changes
# nothing. On every screen (--dpi, 96 unless given) the page's size
# (PROPPAGEINFO) is its dialog template's in the template's font at that
# dpi, and in a window made as small as it goes every control of the page
# can be seen. Saves a screenshot of the window as
# ARTIFACTS/velmconfig-filter-<dpi>dpi.png.
# Usage: configurator_e2e.sh --program EXE --filter AX --driver EXE --graph EXE
#            --zavdecode EXE --file MP3 --artifacts DIR [--dpi N] [--wine LOADER]
#   LOADER: Wine's loader of the programs' architecture
set -uo pipefail

PROGRAM= FILTER= DRIVER= GRAPH= ZAVDECODE= FILE= ARTIFACTS= DPI=96 WINE=wine
while [ $# -gt 0 ]; do
    case $1 in
    --program) PROGRAM=$2 ;;
    --filter) FILTER=$2 ;;
    --driver) DRIVER=$2 ;;
    --graph) GRAPH=$2 ;;
    --zavdecode) ZAVDECODE=$2 ;;
    --file) FILE=$2 ;;
    --artifacts) ARTIFACTS=$2 ;;
    --dpi) DPI=$2 ;;
    --wine) WINE=$2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
    shift 2
done
for file in "$PROGRAM" "$FILTER" "$DRIVER" "$GRAPH" "$ZAVDECODE"; do
    [ -f "$file" ] || { echo "missing $file" >&2; exit 2; }
done
if [ ! -f "$FILE" ]; then
    # The fixtures are made by tests/fixtures/tools.sh.
    [ "${ZAV_REQUIRE_FIXTURES:-0}" = 1 ] && { echo "missing $FILE" >&2; exit 2; }
    echo "SKIP: $FILE is missing (tests/fixtures/tools.sh makes it)"
    exit 0
fi
[ -n "$ARTIFACTS" ] || { echo "no --artifacts directory" >&2; exit 2; }
[[ "$DPI" =~ ^[1-9][0-9]*$ ]] || { echo "--dpi takes a whole number" >&2; exit 2; }
for tool in "$WINE" wineboot wineserver winepath Xvfb xdotool import convert cmp; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done

NAME="Velm Q8 MPEG Audio Decoder"
SETTINGS='HKCU\Software\Velm\MPEG Audio Decoder'
PAGE_DIALOG=300 # the page's dialog template (filters/mpeg_audio/page_resource_ids.h)
LIBRARY=3001    # its controls: the library build, the channels, gapless
CHANNELS=3002
GAPLESS=3003
# shellcheck source=../configurator/e2e/e2e_session.sh
. "$(dirname "$0")/../configurator/e2e/e2e_session.sh"

expect_library() { # 0x0 precise, 0x1 fast
    local actual
    actual=$(registry_dword "$SETTINGS" Library)
    echo "    Library = $actual"
    [ "$actual" = "$1" ] || fail "the Library setting is $actual, expected $1"
}

# The registered filter in a real graph decodes the file as zavdecode does
# with these options.
expect_graph_pcm() { # zavdecode options...
    local file
    file=$(winepath -w "$FILE" 2>/dev/null)
    timeout 120 "$WINE" "$GRAPH" "$file" "$(winepath -w "$WORK/graph.raw" 2>/dev/null)" \
        >"$WORK/graph.log" 2>&1 || fail "the graph did not run: $(tr -d '\r' <"$WORK/graph.log")"
    echo "    graph: $(tr -d '\r' <"$WORK/graph.log")"
    timeout 120 "$WINE" "$ZAVDECODE" --quiet "$@" --raw -o "$(winepath -w "$WORK/want.raw" 2>/dev/null)" \
        "$file" >/dev/null 2>&1 || fail "zavdecode $* failed"
    cmp -s "$WORK/graph.raw" "$WORK/want.raw" ||
        fail "the graph's PCM is not zavdecode $*'s: $(cmp "$WORK/graph.raw" "$WORK/want.raw" 2>&1)"
    echo "    the graph's PCM is zavdecode $*'s, bit for bit"
}

# The page says the size its template takes at this dpi (within a pixel of
# the dialog units' rule); made as small as it goes, the window shows every
# control of the page whole.
check_page_size() {
    drive page-info "$NAME" "$(winepath -w "$FILTER" 2>/dev/null)" "$PAGE_DIALOG"
    local width height want_width want_height
    read -r width height <<<"$(field page-info)"
    read -r want_width want_height <<<"$(field template-pixels)"
    [ -n "$want_width" ] || fail "the page's dialog template was not read"
    [ $((width - want_width)) -ge -1 ] && [ $((width - want_width)) -le 1 ] &&
        [ $((height - want_height)) -ge -1 ] && [ $((height - want_height)) -le 1 ] ||
        fail "the page says $width x $height, its template takes $want_width x $want_height"
    drive resize 100 100
    drive page-geometry
    local visible_left visible_top visible_right visible_bottom controls=0
    read -r visible_left visible_top visible_right visible_bottom <<<"$(field page-visible)"
    [ $((visible_right - visible_left)) -ge "$width" ] &&
        [ $((visible_bottom - visible_top)) -ge "$height" ] ||
        fail "only $visible_left $visible_top $visible_right $visible_bottom of the page can be seen"
    while read -r _ id left top right bottom; do
        [ "$left" -ge "$visible_left" ] && [ "$top" -ge "$visible_top" ] &&
            [ "$right" -le "$visible_right" ] && [ "$bottom" -le "$visible_bottom" ] ||
            fail "control $id at $left $top $right $bottom is not whole in the visible page"
        controls=$((controls + 1))
    done < <(printf '%s\n' "$OUT" | grep '^control ')
    [ "$controls" -ge 18 ] || fail "only $controls controls on the page"
    echo "    the page: $width x $height, all $controls controls whole in the smallest window"
}

begin_session velmconfig-filter-e2e
SCREENSHOT=$ARTIFACTS/velmconfig-filter-${DPI}dpi.png

note "registering the decoder filter"
timeout 30 "$WINE" regsvr32 /s "$FILTER" || fail "regsvr32 failed"
drive enumerate
expect "monikers 1"
expect "  name $NAME"
expect "  filter pages 1"
if [ "$DPI" -eq 96 ]; then
    note "before: the graph decodes with zavgen, as nothing is set"
    expect_graph_pcm
fi

note "VelmConfig lists it, and its page opens"
start_program
drive tree
expect "items 1"
expect "item 0 bold $NAME"
drive pane
expect "pane tabs 1 selected 0"
expect "tab 0 MPEG Audio"
expect "page $LIBRARY $CHANNELS $GAPLESS 3010 3011 3012 3013 3014 3015"
drive read "$LIBRARY"
expect "choice $LIBRARY 0"
check_layout
check_page_size
sleep 0.5 # let the window finish painting
screenshot "$SCREENSHOT"

note "by keyboard: \"fast\" chosen in the page's list, kept with Enter (OK)"
await "focus ok" focus
tab_through Tab cancel tree tabs "page-control $LIBRARY"
keys Down
await "choice $LIBRARY 1" read "$LIBRARY"
keys Return
expect_closed
expect_library 0x1
if [ "$DPI" -ne 96 ]; then
    echo "PASS: VelmConfig with the decoder filter at $DPI dpi; screenshot in $SCREENSHOT"
    exit 0
fi

note "the next graph run decodes with zavopt"
expect_graph_pcm --lib opt

note "by keyboard: \"precise\" chosen, then Cancel (Enter on it): the setting stays"
start_program
await "focus ok" focus
tab_through Tab cancel tree tabs "page-control $LIBRARY"
drive read "$LIBRARY"
expect "choice $LIBRARY 1"
keys Up
await "choice $LIBRARY 0" read "$LIBRARY"
tab_through Tab "page-control $CHANNELS" "page-control $GAPLESS" ok cancel
keys Return
expect_closed
expect_library 0x1
expect_graph_pcm --lib opt

echo "PASS: VelmConfig with the decoder filter; screenshot in $SCREENSHOT"
