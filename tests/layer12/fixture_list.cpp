// SPDX-License-Identifier: BSD-2-Clause
#include "tests/layer12/fixture_list.h"

#include <cstdlib>
#include <cstring>

#include "tests/support/test_data.h"

// Turns the fixture manifest into rows for layers 1 and 2 and loads fixture files by relative
// path. Both functions return an empty vector when there is no fixture directory, so callers must
// check for that.
std::vector<FixtureRow> Layer12FixtureRows() {
    std::vector<FixtureRow> rows;
    std::string dir = FixtureDir();
    if (dir.empty()) return rows;
    for (const std::vector<std::string>& f : ReadTsv(dir + "/manifest.tsv")) {
        if (f.size() < 5 || f[0] == "file") continue; // the header line
        FixtureRow row;
        row.file = f[0];
        // Text that is not a number becomes 0, which the layer test below then drops.
        row.layer = std::atoi(f[1].c_str());
        row.rate = std::atoi(f[2].c_str());
        row.mode = f[3];
        row.reference = f[4];
        if (f.size() > 5) row.notes = f[5];
        if (row.layer == 1 || row.layer == 2) rows.push_back(row);
    }
    return rows;
}

std::vector<uint8_t> ReadFixtureFile(const std::string& relativePath) {
    std::vector<uint8_t> bytes;
    std::string dir = FixtureDir();
    if (dir.empty() || !ReadFile(dir + "/" + relativePath, &bytes)) bytes.clear();
    return bytes;
}
