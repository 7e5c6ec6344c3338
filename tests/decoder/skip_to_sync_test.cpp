// SPDX-License-Identifier: BSD-2-Clause
// SkipToSync: after the first FF and any further bytes whose high nibble is
// F, the cursor goes two bytes before the first other byte.
#include <cstring>
#include <ostream>

#include <gtest/gtest.h>

#include "tests/support/input_fixture.h"

namespace {

struct SyncCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t offset; // where the cursor ends
};
void PrintTo(const SyncCase& c, std::ostream* os) {
    *os << c.name;
}

class SkipToSyncTest : public ::testing::TestWithParam<SyncCase> {};

TEST_P(SkipToSyncTest, PlacesTheCursor) {
    const SyncCase& c = GetParam();
    InputFixture f(c.bytes);
    EXPECT_EQ(SkipToSync(f.input), c.offset);
    EXPECT_EQ(f.Offset(), c.offset);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SkipToSyncTest,
    ::testing::Values(
        // On the FF.
        SyncCase{"FF_F3_44", {0x10, 0x20, 0xFF, 0xF3, 0x44, 0x00}, 2},
        // On the second FF.
        SyncCase{"FF_FF_F3_44", {0x10, 0x20, 0xFF, 0xFF, 0xF3, 0x44, 0x00}, 3},
        // One byte before the FF.
        SyncCase{"FF_44", {0x10, 0x20, 0xFF, 0x44, 0x00}, 1},
        // A stream that starts with the sync word: the FF is at offset 0.
        SyncCase{"StartsWithSync", {0xFF, 0xFB, 0x90, 0x64}, 0},
        // FF 44 at the very start: one byte before the window, in the history area.
        SyncCase{"FF_44_AtStart", {0xFF, 0x44, 0x00}, -1},
        // Bytes F0..FE before the FF do not count; only those after it.
        SyncCase{"HighNibbleBeforeFF", {0xF1, 0xF2, 0xFF, 0xFA, 0xF0, 0x12}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SkipToSync, FindsTheSyncAcrossARefill) {
    // FF F3 end the first delivery; 44 starts the second. The cursor lands on
    // the FF, which now lies in front of the window.
    std::vector<uint8_t> data = PatternBytes(2000);
    data[998] = 0xFF;
    data[999] = 0xF3;
    data[1000] = 0x44;
    InputFixture f(data, {1000, 32768});
    EXPECT_EQ(SkipToSync(f.input), -2);
    EXPECT_EQ(f.source.calls.read, 2);
    EXPECT_EQ(f.input->cursor[0], 0xFF);
    EXPECT_EQ(f.input->cursor[1], 0xF3);
    EXPECT_EQ(f.input->cursor[2], 0x44);
}

TEST(SkipToSync, ThenReadHeaderWordFindsTheHeader) {
    std::vector<uint8_t> data = {0x00, 0x01, 0xFF, 0xFB, 0x90, 0x64, 0x00};
    InputFixture f(data);
    SkipToSync(f.input);
    EXPECT_EQ(ReadHeaderWord(f.input), 0xFFFB9064u);
    EXPECT_EQ(f.Offset() - 4, 2);
}

} // namespace
