#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# The manual page renders without a warning and documents exactly the long
# options that zavdecode --help lists.
# Usage: check-manual-page.sh MANUAL_PAGE ZAVDECODE
set -euo pipefail
page=$1 zavdecode=$2
command -v groff >/dev/null || { echo "SKIP: groff is not installed (Debian: groff-base)"; exit 77; }

warnings=$(groff -man -Tascii -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
    echo "FAIL: groff warns about $page:"
    echo "$warnings"
    exit 1
fi
options() { grep -oE -- '--[a-z][a-z-]*' | sort -u; }
in_help=$("$zavdecode" --help | options)
in_page=$(groff -man -Tascii -P-cbou "$page" 2>/dev/null | options)
if [ "$in_help" != "$in_page" ]; then
    echo "FAIL: the options of $(basename "$page") and of zavdecode --help differ:"
    diff <(echo "$in_help") <(echo "$in_page") | sed -n 's/^< /  only in --help: /p; s/^> /  only in the page: /p'
    exit 1
fi
echo "$(basename "$page"): renders cleanly, the $(wc -l <<<"$in_help") long options of --help"
