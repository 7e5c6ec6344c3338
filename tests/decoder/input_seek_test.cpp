// SPDX-License-Identifier: BSD-2-Clause
// SeekInput and SkipInput: inside the window they only move the cursor;
// beyond it they refill once, and a target beyond the new window is left for
// the next read to find past the end.
#include <gtest/gtest.h>

#include "tests/support/input_fixture.h"

namespace {

TEST(SeekInput, InsideTheWindowMovesTheCursor) {
    InputFixture f(PatternBytes(3000), {1000});
    RefillInput(f.input);
    EXPECT_EQ(SeekInput(f.input, 999), 999);
    EXPECT_EQ(f.Offset(), 999);
    EXPECT_EQ(SeekInput(f.input, -40), -40) << "into the history area";
    EXPECT_EQ(f.Offset(), -40);
    EXPECT_EQ(f.source.calls.read, 1);
}

TEST(SeekInput, AtOrBeyondTheWindowEndRefillsAndKeepsTheRest) {
    std::vector<uint8_t> data = PatternBytes(3000);
    InputFixture f(data, {1000});
    RefillInput(f.input);
    EXPECT_EQ(SeekInput(f.input, 1000), 0);
    EXPECT_EQ(f.source.calls.read, 2);
    EXPECT_EQ(*f.input->cursor, data[1000]);
    EXPECT_EQ(SeekInput(f.input, 1250), 250);
    EXPECT_EQ(f.source.calls.read, 3);
    EXPECT_EQ(*f.input->cursor, data[2250]);
}

TEST(SeekInput, TargetBeyondTheNewWindowIsFoundPastTheEnd) {
    // 1000-byte windows; a seek 1500 bytes past the window end lands past the
    // end of the next window, and the next read continues with the delivery
    // after that one.
    std::vector<uint8_t> data = PatternBytes(5000);
    InputFixture f(data, {1000});
    RefillInput(f.input);
    EXPECT_EQ(SeekInput(f.input, 2500), 1500);
    EXPECT_EQ(f.source.calls.read, 2);
    EXPECT_GT(f.input->cursor, f.input->windowEnd);
    EXPECT_EQ(ReadInputByte(f.input), data[2000]);
    EXPECT_EQ(f.source.calls.read, 3);
}

TEST(SkipInput, AdvancesOrRefillsWithWhatIsLeft) {
    std::vector<uint8_t> data = PatternBytes(3000);
    InputFixture f(data, {1000});
    RefillInput(f.input);
    f.input->cursor = f.input->windowStart + 100;
    EXPECT_EQ(SkipInput(f.input, 899), 899);
    EXPECT_EQ(f.Offset(), 999);
    EXPECT_EQ(f.source.calls.read, 1);
    EXPECT_EQ(SkipInput(f.input, 11), 10);
    EXPECT_EQ(f.source.calls.read, 2);
    EXPECT_EQ(f.Offset(), 10);
    EXPECT_EQ(*f.input->cursor, data[1010]);
}

TEST(InputOffset, CountsFromTheWindowStart) {
    InputFixture f(PatternBytes(100));
    RefillInput(f.input);
    f.input->cursor = f.input->windowStart - 7;
    EXPECT_EQ(InputOffset(f.input), -7);
    f.input->cursor = f.input->windowStart + 42;
    EXPECT_EQ(InputOffset(f.input), 42);
}

TEST(MainDataHistory, PushShiftsTheEntriesAndDropsTheOldest) {
    InputFixture f({});
    const int32_t pushed = kMainDataHistoryEntries + 1;
    for (int32_t i = 1; i <= pushed; i++) {
        PushHistoryEntry(f.input, 100 * i, i);
        SetMainDataBegin(f.input, 1000 + i);
        EXPECT_EQ(f.input->history->known,
                  i < kMainDataHistoryEntries ? i : kMainDataHistoryEntries);
    }
    const MainDataHistory& h = *f.input->history;
    for (int e = 0; e < kMainDataHistoryEntries; e++) {
        const int32_t frame = pushed - e; // entry 0 is the newest
        EXPECT_EQ(h.offset[e], 100 * frame);
        EXPECT_EQ(h.bytesBeforeMainData[e], frame);
        EXPECT_EQ(h.mainDataBegin[e], 1000 + frame);
    }
    PushHistoryEntry(f.input, 5, 6);
    EXPECT_EQ(h.mainDataBegin[0], 0) << "a new entry starts with main_data_begin 0";
    EXPECT_EQ(h.mainDataBegin[1], 1000 + pushed);
}

} // namespace
