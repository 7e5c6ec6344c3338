// SPDX-License-Identifier: BSD-2-Clause
#include "tests/support/fixtures.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

// Turns the fixture manifest into typed rows and loads or names the files it lists. A missing
// folder or unreadable file gives an empty result, leaving the choice between skip and failure to
// the caller.
std::vector<FixtureRow> FixtureRows(const std::vector<int>& layers) {
    std::vector<FixtureRow> rows;
    const std::string dir = FixtureDir();
    if (dir.empty()) return rows;
    // file, layer, rate, mode, reference, notes
    for (const std::vector<std::string>& f : ReadTsv(dir + "/manifest.tsv")) {
        if (f.size() < 5 || f[0] == "file") continue; // the header line
        FixtureRow row;
        row.file = f[0];
        row.layer = std::atoi(f[1].c_str());
        row.rate = std::atoi(f[2].c_str());
        row.mode = f[3];
        row.reference = f[4];
        // Notes are optional: a row with five columns is still accepted.
        if (f.size() > 5) row.notes = f[5];
        if (std::find(layers.begin(), layers.end(), row.layer) != layers.end())
            rows.push_back(row);
    }
    return rows;
}

std::vector<uint8_t> ReadFixtureFile(const std::string& relativePath) {
    std::vector<uint8_t> bytes;
    const std::string dir = FixtureDir();
    if (dir.empty() || !ReadFile(dir + "/" + relativePath, &bytes)) bytes.clear();
    return bytes;
}

std::string FixtureCaseName(const FixtureRow& row) {
    std::string name;
    // "a-b.mp3" and "a_b.mp3" both become "a_b_mp3", so fixture names must differ in more than
    // punctuation to give distinct test names.
    for (char c : row.file) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}
