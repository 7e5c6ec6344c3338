// SPDX-License-Identifier: BSD-2-Clause
// A table printed as Markdown with padded columns, readable in a terminal
// and ready to paste into the README.
#pragma once

#include <string>
#include <vector>

struct Table {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

void PrintMarkdown(const Table& table);
// printf-style formatting into a string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
