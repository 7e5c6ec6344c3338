#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""Zips a directory tree so that the same tree always gives the same bytes.

    make-zip.py OUT.zip DIR

Entries are DIR's files under DIR's own name, in sorted order, with the time
of SOURCE_DATE_EPOCH (else 1 January 1980, the format's first day), mode 755
for executables and 644 otherwise, and no extra fields (no owner, no access
times)."""
import os
import sys
import time
import zipfile


def entry_time():
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch is None:
        return (1980, 1, 1, 0, 0, 0)
    # ZIP times start in 1980 and have two-second steps.
    t = time.gmtime(max(int(epoch), 315532800))
    return (t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec - t.tm_sec % 2)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    out, root = sys.argv[1], os.path.normpath(sys.argv[2])
    top = os.path.basename(root)
    files = []
    for directory, subdirectories, names in os.walk(root):
        subdirectories.sort()
        for name in names:
            files.append(os.path.join(directory, name))
    stamp = entry_time()
    with zipfile.ZipFile(out, "w") as archive:
        for path in sorted(files):
            name = os.path.join(top, os.path.relpath(path, root)).replace(os.sep, "/")
            info = zipfile.ZipInfo(name, stamp)
            info.create_system = 3  # Unix, so that the mode below counts
            mode = 0o755 if os.access(path, os.X_OK) else 0o644
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                archive.writestr(info, f.read(), compresslevel=9)


if __name__ == "__main__":
    main()
