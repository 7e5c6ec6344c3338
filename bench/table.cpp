// SPDX-License-Identifier: BSD-2-Clause
#include "bench/table.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

// Prints a table as Markdown that also lines up as plain text. PrintMarkdown first measures every
// cell, then prints the header, the rule and the rows at those widths. The header sets the number
// of columns: a short row is filled up with empty cells, and cells beyond the header are left out.
void PrintRow(const std::vector<std::string>& cells, const std::vector<size_t>& widths) {
    std::printf("|");
    for (size_t c = 0; c < widths.size(); c++) {
        const std::string cell = c < cells.size() ? cells[c] : "";
        // The first column names the row; the others hold numbers.
        if (c == 0)
            std::printf(" %-*s |", int(widths[c]), cell.c_str());
        else
            std::printf(" %*s |", int(widths[c]), cell.c_str());
    }
    std::printf("\n");
}

} // namespace

void PrintMarkdown(const Table& table) {
    std::vector<size_t> widths(table.header.size(), 3);
    auto widen = [&](const std::vector<std::string>& cells) {
        for (size_t c = 0; c < cells.size() && c < widths.size(); c++)
            widths[c] = std::max(widths[c], cells[c].size());
    };
    widen(table.header);
    for (const auto& row : table.rows) widen(row);
    PrintRow(table.header, widths);
    std::printf("|");
    // A rule cell is as wide as a text cell with its two spaces: at width 3 the first is "-----"
    // and the others "----:", where the colon asks Markdown for right alignment.
    for (size_t c = 0; c < widths.size(); c++)
        std::printf("%s%s|", c == 0 ? "-" : std::string(widths[c] + 1, '-').c_str(),
                    c == 0 ? std::string(widths[c] + 1, '-').c_str() : ":");
    std::printf("\n");
    for (const auto& row : table.rows) PrintRow(row, widths);
    std::printf("\n");
    std::fflush(stdout); // each table as soon as it is there, also through a pipe
}

std::string Format(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    // Text beyond 255 characters is cut off, with the terminating zero still in place.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}
