// SPDX-License-Identifier: BSD-2-Clause
// The command line of zav_bench.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct Options {
    int rounds = 11;
    int scalingRounds = 3;
    std::vector<int> streams = {1, 2, 4, 8}; // the first is always 1
    std::vector<std::string> levels;         // empty: every level up to the detected one
    std::string libDir;                      // empty: ../lib beside this program
    std::vector<std::string> files;
};

void Usage(std::FILE* to);
// False, with a message where it helps, for a command line to refuse.
bool ParseOptions(int argc, char** argv, Options* options);
