# SPDX-License-Identifier: BSD-2-Clause
# Sourced by the build scripts, with ROOT the source tree: unless it is set
# already, SOURCE_DATE_EPOCH becomes the time of the last commit. The build
# takes the version record's date from it, and the packages their time
# stamps, so that two builds of one commit give the same bytes.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git -C "$ROOT" rev-parse --git-dir >/dev/null 2>&1; then
    SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct)
    export SOURCE_DATE_EPOCH
fi
