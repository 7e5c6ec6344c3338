// SPDX-License-Identifier: BSD-2-Clause
// The encoder-made fixtures that tests/fixtures/make-fixtures.sh lists in its
// manifest, and what a test does when they are absent: it skips, unless
// ZAV_REQUIRE_FIXTURES=1 (as CI sets it) makes their absence a failure.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_data.h"

struct FixtureRow {
    std::string file; // relative to FixtureDir()
    int layer = 0;
    int rate = 0;
    std::string mode;      // stereo, joint, joint-xN, dual, mono
    std::string reference; // 32-bit float decode of the file, relative to FixtureDir()
    std::string notes;
};

// Test names and failure messages show the file, not the record's bytes.
inline void PrintTo(const FixtureRow& row, std::ostream* out) {
    *out << row.file;
}

// The manifest's rows of the given layers (1, 2, 3); empty without a manifest.
std::vector<FixtureRow> FixtureRows(const std::vector<int>& layers = {1, 2, 3});
// The bytes of a fixture file; empty when it cannot be read.
std::vector<uint8_t> ReadFixtureFile(const std::string& relativePath);
// A test name made of the fixture's file name.
std::string FixtureCaseName(const FixtureRow& row);

// Ends the calling test when there is no fixture manifest.
#define ZAV_NEED_FIXTURES()                                                                        \
    do {                                                                                           \
        if (FixtureDir().empty()) {                                                                \
            if (FixturesRequired())                                                                \
                FAIL() << "no fixture manifest (ZAV_FIXTURES or " ZAV_FIXTURE_DIR                  \
                          "); run tests/fixtures/make-fixtures.sh";                                \
            GTEST_SKIP() << "no fixture manifest; run tests/fixtures/make-fixtures.sh "            \
                            "(ZAV_FIXTURES selects the folder)";                                   \
        }                                                                                          \
    } while (0)
