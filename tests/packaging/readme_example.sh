#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# Writes the README's C example (its first ```c block) to OUT, so that the
# checks compile the program exactly as the README shows it.
# Usage: readme_example.sh README.md OUT.c
set -euo pipefail
awk '/^```c$/ { on = 1; next } on && /^```$/ { exit } on { print }' "$1" >"$2"
[ -s "$2" ] || { echo "no \`\`\`c block in $1" >&2; exit 1; }
