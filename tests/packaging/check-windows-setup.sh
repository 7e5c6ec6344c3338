#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Checks the setup program that scripts/package-windows-setup.sh made, under
# Wine, in a fresh 64-bit prefix and a fresh 32-bit one, on an Xvfb display
# of its own unless DISPLAY names one:
# - setup.exe /S puts the files in place (both architectures' folders on
#   64-bit Windows, the 32-bit one only on 32-bit Windows), of the right
#   architecture each, with the Start menu shortcut;
# - the system device enumerator lists the decoder filter in the package's
#   category for a 32-bit and for a 64-bit client and binds it, each
#   registration naming the filter in its own architecture's folder, which
#   is in the DirectShow filter category too;
# - the decoder filter's graph test program decodes a file in each
#   architecture with the installed filter, bit for bit as the installed
#   zavdecode.exe;
# - VelmConfig.exe starts from the installed folder and lists the filter;
# - the uninstall entry holds name, version, publisher, size and the
#   uninstall string, once;
# - installing over an older version and over the same one upgrades in
#   place (one registration, one uninstall entry, the settings kept), and an
#   older setup refuses to replace a newer installation;
# - on Windows older than Vista the setup refuses and installs nothing, and
#   a filter that cannot be registered takes the whole installation back;
# - the uninstaller, run silently, leaves nothing of ours: what the
#   prefix holds afterwards is compared with what it held before the first
#   installation, and every difference is listed; only the uninstaller's
#   copy of itself in the temporary folder may wait for the next restart,
#   after which (wineboot -r) nothing differs.
# Usage: check-windows-setup.sh WIN32_BUILD WIN64_BUILD SETUP_DIR
#   Both builds with tests on (the configurator's end-to-end driver, the
#   filter's graph test program) and their fixtures; the setup program
#   zav-<version>-setup.exe in SETUP_DIR.
#   ZAV_WINE_TEMPLATE_DIR: finished prefixes win32/ and win64/ to copy
#   (scripts/wine-prefix.sh); without it each prefix is made afresh.
set -euo pipefail
# On a display of its own, for VelmConfig's window.
[ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
. "$(dirname "$0")/common.sh"
[ $# -eq 3 ] || { echo "usage: $0 WIN32_BUILD WIN64_BUILD SETUP_DIR" >&2; exit 2; }
build32=$(realpath "$1") build64=$(realpath "$2") setup_dir=$(realpath "$3")
for tool in wine wineserver makensis; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
build=$build64 # for cache
version=$(cache CMAKE_PROJECT_VERSION)
setup=$setup_dir/zav-$version-setup.exe
[ -f "$setup" ] || fail "no $setup"
declare -A driver=([32]=$build32/bin/velmconfig_e2e_driver.exe [64]=$build64/bin/velmconfig_e2e_driver.exe)
declare -A graph=([32]=$build32/bin/filter_graph_tests.exe [64]=$build64/bin/filter_graph_tests.exe)
for program in "${driver[@]}" "${graph[@]}"; do
    [ -f "$program" ] || fail "no $program (a build with tests on)"
done
fixtures=$(cache ZAV_FIXTURE_DIR)/tools
if [ ! -f "$fixtures/cbr128.mp3" ]; then
    [ "${ZAV_REQUIRE_FIXTURES:-0}" != 1 ] || fail "no fixtures in $fixtures"
    fixtures=
fi

filter_file=VelmMpegAudio.ax
filter_name="Velm Q8 MPEG Audio Decoder"
legacy_category='{083863F1-70DE-11D0-BD40-00A0C911CE86}' # DirectShow filters
programs=(VelmConfig.exe zavdecode.exe)
runtime=(zavgen.dll zavopt.dll "$filter_file")
# The same setup labelled as an older version, and one whose filter cannot
# be registered: a library without DllRegisterServer in the filter's place.
older_version=1.0
make_setup() { # folder options...
    "$root/scripts/package-windows-setup.sh" --output "$1" "${@:2}" "$build32" "$build64" \
        >"$work/package.log" 2>&1 || { cat "$work/package.log"; fail "no setup program"; }
}
make_setup "$work/older" --version "$older_version"
older_setup=$work/older/zav-$older_version-setup.exe
make_setup "$work/unregistrable" --filter zavgen.dll
unregistrable_setup=$work/unregistrable/zav-$version-setup.exe

export WINEDEBUG=-all
# No Mono or Gecko installers; no menu entries on this machine's desktop for
# the shortcuts made in the prefix.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
cleanup() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then timeout 20 wineserver -k 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
note() { echo "--- $*"; }

# A fresh prefix of the architecture, made the current one.
use_prefix() { # win32|win64
    export WINEARCH=$1 WINEPREFIX=$work/prefix-$1
    local template=${ZAV_WINE_TEMPLATE_DIR:+$ZAV_WINE_TEMPLATE_DIR/$1}
    ZAV_WINE_TEMPLATE=$template bash "$root/scripts/wine-prefix.sh" "$WINEPREFIX" >"$work/prefix.log" 2>&1 ||
        { cat "$work/prefix.log"; fail "no Wine prefix"; }
    # No window manager runs on this display: windows that Wine left to one
    # would wait for it on every hide and destroy.
    timeout 20 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 ||
        fail "could not set the X11 driver's Managed setting"
    settle
    drive_c=$WINEPREFIX/drive_c
}
# Every process of the prefix has ended and the registry is on disk.
settle() { timeout 60 wineserver -w; }

# Runs a Windows program to its end; its exit status, which Wine cuts to
# eight bits, must be the one given.
run_expecting() { # status program args...
    local expected=$1 status=0
    shift
    timeout 120 wine "$@" >"$work/run.log" 2>&1 || status=$?
    settle
    [ "$status" -eq $((expected % 256)) ] ||
        { cat "$work/run.log"; fail "$(basename "$1") exited with $status, expected $expected"; }
}
# An installation leaves nothing to be done at the next restart: an upgrade
# that did would delete the new version's files then.
install() { # setup [expected status]
    echo "    $(basename "$1") /S"
    run_expecting "${2:-0}" "$1" /S
    ! grep -q PendingFileRenameOperations "$WINEPREFIX/system.reg" ||
        fail "$(basename "$1") left work for the next restart: $(grep PendingFileRenameOperations "$WINEPREFIX/system.reg")"
}
# The uninstaller hands over to a copy of itself in the temporary folder and
# ends at once; the copy has done its work once the prefix is idle.
uninstall() {
    echo "    $native_windows\\uninstall.exe /S"
    run_expecting 0 "$native_windows\\uninstall.exe" /S
}

# What a prefix holds: drive C's files and folders, and the registry's keys
# and value names (not their data, which Wine's own time stamps change).
snapshot() {
    (cd "$drive_c" && find . -mindepth 1 | sed 's|^\./|file |')
    local hive
    for hive in system.reg user.reg userdef.reg; do
        awk -v hive="$hive" '
            /^\[/ { key = $0; sub(/^\[/, "", key); sub(/\]( [0-9]+)?$/, "", key)
                    print "key " hive " " key; next }
            key != "" && /^"/ { name = $0; sub(/"=.*/, "\"", name); print "value " hive " " key " " name; next }
            key != "" && /^@=/ { print "value " hive " " key " @" }' "$WINEPREFIX/$hive"
    done
}

# The files of a folder, one name a line, sorted.
listing() { (cd "$1" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort); }
expect_files() { # folder names...
    [ -d "$1" ] || fail "no folder $1"
    diff <(printf '%s\n' "${@:2}" | LC_ALL=C sort) <(listing "$1") || fail "$1 does not hold what Setup installs"
}
expect_architecture() { # pe-format files...
    local file
    for file in "${@:2}"; do
        x86_64-w64-mingw32-objdump -f "$file" | grep -q "file format $1" || fail "$file is not $1"
    done
}

# The system device enumerator's view of the category from a client of the
# architecture given.
enumerate() { # 32|64
    timeout 60 wine "${driver[$1]}" enumerate 2>"$work/driver.err" | tr -d '\r' >"$work/enumerate-$1" ||
        { cat "$work/driver.err"; fail "the $1-bit enumeration failed"; }
}
# The filter is the category's one entry, for each client, and binds with
# its property page; its class names the filter in that client's folder,
# and it is in the DirectShow filter category as well.
expect_registered() { # bits folder(Windows path)
    enumerate "$1"
    local listing=$work/enumerate-$1 clsid server
    grep -Fxq "monikers 1" "$listing" && grep -Fxq "  name $filter_name" "$listing" &&
        grep -Fxq "  filter pages 1" "$listing" ||
        { cat "$listing"; fail "the $1-bit client does not find $filter_name once, with its page"; }
    clsid=$(sed -n 's/^  clsid //p' "$listing")
    server=$(timeout 20 wine reg query "HKCR\\CLSID\\$clsid\\InprocServer32" /ve /reg:"$1" | tr -d '\r' |
        sed -n 's/.*REG_SZ *//p')
    [ "$server" = "$2\\$filter_file" ] || fail "$clsid is served by \"$server\" for $1-bit clients"
    timeout 20 wine reg query "HKCR\\CLSID\\$legacy_category\\Instance\\$clsid" /reg:"$1" >/dev/null 2>&1 ||
        fail "$filter_name is not in the DirectShow filter category for $1-bit clients"
    echo "    $filter_name listed once for a $1-bit client, served from $2"
}

# The graph test program of the architecture, with the installed filter and
# the installed zavdecode.exe as the reference: Layer III through the
# filter's own reading (pull) and through Wine's MPEG-1 Splitter (push).
expect_graph_decodes() { # bits folder(Windows path)
    if [ -z "$fixtures" ]; then
        echo "    skipped: no fixtures (tests/fixtures/make-fixtures.sh)"
        return
    fi
    local status=0
    ZAV_FILTER_MODULE="$2\\$filter_file" ZAV_ZAVDECODE="$native_windows\\zavdecode.exe" \
        ZAV_FILTER_FIXTURES=$fixtures timeout 300 wine "${graph[$1]}" \
        --gtest_filter='Files/DecodeTest.GivesTheLibrarysPcm/layer3_*' 2>&1 | tr -d '\r' >"$work/graph.log" ||
        status=$?
    settle
    [ "$status" -eq 0 ] && grep -q '^\[  PASSED  \] 2 tests' "$work/graph.log" ||
        { cat "$work/graph.log"; fail "the $1-bit graph did not decode with the installed filter"; }
    echo "    a $1-bit graph decodes with $2\\$filter_file, as zavdecode.exe does (push and pull)"
}
expect_unregistered() { # bits
    enumerate "$1"
    grep -q "^monikers 0$" "$work/enumerate-$1" || { cat "$work/enumerate-$1"; fail "filters remain"; }
}

# The uninstall entry, in the native registry view.
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\zav'
entry() { # value
    timeout 20 wine reg query "$uninstall_key" /v "$1" /reg:"$native_bits" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
expect_uninstall_entry() { # version
    local name
    name=$(entry DisplayName)
    [[ $name == "zav $1 "* ]] || fail "the uninstall entry's name is \"$name\""
    [ "$(entry DisplayVersion)" = "$1" ] || fail "the uninstall entry's version is \"$(entry DisplayVersion)\""
    [ -n "$(entry Publisher)" ] || fail "the uninstall entry names no publisher"
    [ "$(entry UninstallString)" = "\"$native_windows\\uninstall.exe\"" ] ||
        fail "the uninstall string is $(entry UninstallString)"
    # The size in KiB of what the folders hold.
    local size expected
    size=$(($(entry EstimatedSize)))
    expected=$(($(cat "${folders[@]}" | wc -c) / 1024))
    if [ "$size" -lt $((expected - 4)) ] || [ "$size" -gt $((expected + 4)) ]; then
        fail "the uninstall entry gives $size KiB for $expected KiB of files"
    fi
    # One entry in both views together.
    local count=0 bits views=32
    [ "$native_bits" = 64 ] && views="32 64"
    for bits in $views; do
        count=$((count + $(timeout 20 wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' \
            /s /reg:"$bits" 2>/dev/null | tr -d '\r' | grep -c "DisplayName *REG_SZ *zav " || true)))
    done
    [ "$count" -eq 1 ] || fail "$count uninstall entries for zav"
    echo "    uninstall entry: $name, $(entry Publisher), $size KiB, $(entry UninstallString)"
}

# VelmConfig.exe from the installed folder, worked by the driver of its
# architecture: the filter is in its list.
expect_configurator_lists() { # name
    (cd "$work" && wine "$native_windows\\VelmConfig.exe" >"$work/velmconfig.log" 2>&1) &
    local app=$! driver_program=${driver[$native_bits]}
    timeout 60 wine "$driver_program" wait-window 30 >/dev/null 2>&1 || fail "VelmConfig opened no window"
    timeout 30 wine "$driver_program" tree | tr -d '\r' >"$work/tree"
    timeout 30 wine "$driver_program" press cancel >/dev/null 2>&1
    timeout 30 wine "$driver_program" wait-gone 10 >/dev/null 2>&1 || fail "VelmConfig did not close"
    wait "$app" || true
    settle
    grep -Fxq "item 0 bold $1" "$work/tree" || { cat "$work/tree"; fail "VelmConfig does not list $1"; }
    echo "    VelmConfig.exe from $native_windows lists $1"
}

# After uninstallation, against the snapshot from before the installation:
# only the uninstaller's own copy in the temporary folder may be left, with
# its deletion at the next restart; after a restart (wineboot -r), nothing.
left_since_installation() { # title
    snapshot | LC_ALL=C sort >"$work/after"
    comm -13 "$work/before" "$work/after" >"$work/left"
    if [ -s "$work/left" ]; then
        echo "    left in the prefix $1:"
        sed 's/^/        /' "$work/left"
    else
        echo "    nothing left in the prefix $1"
    fi
}
expect_nothing_left() {
    local copy='file users/[^/]+/Temp/~nsu[0-9]+\.tmp'
    left_since_installation "after uninstallation"
    ! grep -Ev -e "^$copy(/Un\.exe)?$" \
        -e '^value system\.reg System\\\\CurrentControlSet\\\\Control\\\\Session Manager "PendingFileRenameOperations"$' \
        "$work/left" >/dev/null || fail "the uninstallation left the entries above"
    if grep -q '~nsu' "$work/left"; then
        grep -q 'PendingFileRenameOperations.*~nsu' "$WINEPREFIX/system.reg" ||
            fail "the uninstaller's copy is left without its deletion at restart"
    fi
    timeout 60 wineboot -r >/dev/null 2>&1
    settle
    left_since_installation "after a restart"
    [ ! -s "$work/left" ] || fail "the restart left the entries above"
}

note "64-bit Windows"
use_prefix win64
native_bits=64 native_windows='C:\Program Files\zav'
native=$drive_c/Program\ Files/zav wow=$drive_c/Program\ Files\ \(x86\)/zav
snapshot | LC_ALL=C sort >"$work/before"
install "$older_setup"
install "$setup"
expect_files "$native" "${runtime[@]}" "${programs[@]}" README.md LICENSE uninstall.exe
expect_files "$wow" "${runtime[@]}"
for file in "${runtime[@]}" "${programs[@]}"; do expect_architecture pei-x86-64 "$native/$file"; done
for file in "${runtime[@]}"; do expect_architecture pei-i386 "$wow/$file"; done
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Velm Q8 Configurator.lnk"
grep -aqs 'VelmConfig.exe' "$shortcut" || fail "no Start menu shortcut to VelmConfig.exe"
echo "    64-bit files in $native, 32-bit files in $wow, the shortcut"
folders=("$native"/* "$wow"/*)
expect_uninstall_entry "$version"
expect_registered 64 "$native_windows"
expect_registered 32 'C:\Program Files (x86)\zav'
expect_graph_decodes 64 "$native_windows"
expect_graph_decodes 32 'C:\Program Files (x86)\zav'
expect_configurator_lists "$filter_name"

note "installed again: an upgrade in place that keeps the settings"
settings='HKCU\Software\Velm\MPEG Audio Decoder'
timeout 20 wine reg add "$settings" /v Check /t REG_DWORD /d 7 /f >/dev/null 2>&1
install "$setup"
expect_uninstall_entry "$version"
expect_registered 64 "$native_windows"
expect_registered 32 'C:\Program Files (x86)\zav'
timeout 20 wine reg query "$settings" /v Check >/dev/null 2>&1 || fail "the upgrade lost the settings"
echo "    the settings stayed"
note "an older setup refuses to replace the newer installation"
install "$older_setup" 1638
expect_uninstall_entry "$version"
expect_files "$wow" "${runtime[@]}"

note "uninstalled"
uninstall
expect_unregistered 64
expect_unregistered 32
expect_nothing_left

note "a filter that cannot be registered: the installation is taken back"
install "$unregistrable_setup" 1603
[ ! -e "$native" ] && [ ! -e "$wow" ] || fail "the failed installation left its folders"
left_since_installation "after the failed installation"
[ ! -s "$work/left" ] || fail "the failed installation left the entries above"

note "32-bit Windows"
use_prefix win32
native_bits=32 native_windows='C:\Program Files\zav'
native=$drive_c/Program\ Files/zav
snapshot | LC_ALL=C sort >"$work/before"
note "Windows XP: refused"
timeout 20 wine reg add 'HKCU\Software\Wine' /v Version /d winxp /f >/dev/null 2>&1
install "$setup" 1150
[ ! -e "$native" ] || fail "the refused setup installed $native"
echo "    refused (exit code 1150), nothing installed"
timeout 20 wine reg delete 'HKCU\Software\Wine' /v Version /f >/dev/null 2>&1
settle
note "the present Windows"
install "$setup"
expect_files "$native" "${runtime[@]}" "${programs[@]}" README.md LICENSE uninstall.exe
[ ! -e "$drive_c/Program Files (x86)" ] || fail "a 32-bit system got a Program Files (x86)"
for file in "${runtime[@]}" "${programs[@]}"; do expect_architecture pei-i386 "$native/$file"; done
echo "    32-bit files in $native"
folders=("$native"/*)
expect_uninstall_entry "$version"
expect_registered 32 "$native_windows"
expect_graph_decodes 32 "$native_windows"
expect_configurator_lists "$filter_name"
uninstall
expect_unregistered 32
expect_nothing_left

echo "PASS: $(basename "$setup") under Wine, 64-bit and 32-bit"
