#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""Checks the rule of the source lists (README, development): every C and
C++ file of the tree is named in a CMake list, and no CMake file gathers
files with file(GLOB). A file that no list names is never compiled, and a
test file among them never runs, without any build failing.

    check_source_lists.py ROOT
"""
import os
import re
import sys

# Files that no CMake list compiles, and who does.
NOT_IN_CMAKE = {
    "tests/packaging/msvc_probe.c": "check-windows-package.sh compiles it as an MSVC host",
}

SOURCE = re.compile(r"[\w${}./+-]+\.(?:c|cpp)(?![\w.])")
PROJECT_DIRS = ("${CMAKE_SOURCE_DIR}/", "${PROJECT_SOURCE_DIR}/")


def skipped(relative):
    top = relative.split("/", 1)[0]
    return top.startswith("build") or top.startswith(".") or top == "out"


def walk(root):
    """Every file of the tree, by its path from the root."""
    for folder, dirs, files in os.walk(root):
        relative_folder = os.path.relpath(folder, root)
        dirs[:] = [d for d in dirs
                   if not skipped(os.path.normpath(os.path.join(relative_folder, d)))]
        for name in files:
            yield os.path.normpath(os.path.join(relative_folder, name))


def cmake_files(root):
    """(CMake file, the folder its relative names start from)."""
    for path in walk(root):
        if os.path.basename(path) == "CMakeLists.txt":
            yield path, os.path.dirname(path)
        elif path.startswith("cmake/") and path.endswith(".cmake"):
            yield path, ""  # the modules name files from the project's root


def without_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.splitlines())


def named(token, base):
    """The file a source name in a list stands for, or None."""
    for prefix in PROJECT_DIRS:
        if token.startswith(prefix):
            return os.path.normpath(token[len(prefix):])
    if "$" in token:
        # ${CMAKE_CURRENT_SOURCE_DIR}/x.cpp and the folder variables made
        # from it; a file of another folder is named by its own list too.
        token = token.rsplit("}/", 1)[-1]
        if "$" in token:
            return None
    return os.path.normpath(os.path.join(base, token))


def main(root):
    faults = []
    listed = set()
    for path, base in cmake_files(root):
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = without_comments(f.read())
        if "file(GLOB" in text.replace(" ", ""):
            faults.append(f"{path}: gathers files with file(GLOB); name them")
        for token in SOURCE.findall(text):
            file = named(token, base)
            if file:
                listed.add(file)
    sources = [p for p in walk(root) if p.endswith((".c", ".cpp"))]
    for path in sorted(sources):
        if path not in listed and path not in NOT_IN_CMAKE:
            faults.append(f"{path}: no CMake list names it")
    for fault in faults:
        print(fault)
    print(f"{len(sources)} source files, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
