// SPDX-License-Identifier: BSD-2-Clause
// RefillInput: the 2048 bytes before each new window are the last 2048 bytes
// delivered, history offsets follow the window and are dropped below -2048,
// and an empty delivery abandons to the recovery point.
#include <cstring>
#include <ostream>

#include <gtest/gtest.h>

#include "tests/support/input_fixture.h"

namespace {

// The 2048 bytes in front of the window start, as the stream had them: the
// bytes delivered before position `delivered`, zeros before the stream began.
std::vector<uint8_t> ExpectedHistory(const std::vector<uint8_t>& data, size_t delivered) {
    std::vector<uint8_t> out(kHistoryBytes, 0);
    for (size_t i = 0; i < size_t(kHistoryBytes); i++) {
        size_t back = size_t(kHistoryBytes) - i; // 2048 .. 1 bytes before
        if (back <= delivered) out[i] = data[delivered - back];
    }
    return out;
}

std::vector<uint8_t> History(const InputBuffer* input) {
    return std::vector<uint8_t>(input->windowStart - kHistoryBytes, input->windowStart);
}

struct HistoryCase {
    const char* name;
    int32_t delivery; // bytes per read
    int refills;
};
void PrintTo(const HistoryCase& c, std::ostream* os) {
    *os << c.name;
}

class RefillHistoryTest : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(RefillHistoryTest, HistoryHoldsTheLastBytesDelivered) {
    const HistoryCase& c = GetParam();
    std::vector<uint8_t> data = PatternBytes(size_t(c.delivery) * size_t(c.refills) + 10);
    InputFixture f(data, {c.delivery});
    size_t delivered = 0;
    for (int i = 0; i < c.refills; i++) {
        ASSERT_EQ(RefillInput(f.input), c.delivery);
        ASSERT_EQ(std::memcmp(f.input->windowStart, data.data() + delivered, size_t(c.delivery)),
                  0);
        EXPECT_EQ(History(f.input), ExpectedHistory(data, delivered)) << "after refill " << i + 1;
        delivered += size_t(c.delivery);
    }
    EXPECT_EQ(f.Offset(), 0);
    EXPECT_EQ(f.WindowBytes(), c.delivery);
    EXPECT_EQ(f.input->lastDeliverySize, c.delivery);
}

INSTANTIATE_TEST_SUITE_P(Deliveries, RefillHistoryTest,
                         ::testing::Values(HistoryCase{"Full", 32768, 3},
                                           HistoryCase{"LongerThanHistory", 3000, 4},
                                           HistoryCase{"ExactlyHistory", 2048, 3},
                                           HistoryCase{"ShorterThanHistory", 100, 25},
                                           HistoryCase{"OddSize", 1000, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RefillInput, AsksForAFullWindowAtTheWindowStart) {
    InputFixture f(PatternBytes(5000));
    std::vector<int32_t> asked;
    std::vector<void*> where;
    f.source.onRead = [&](void* destination, int32_t* count) {
        asked.push_back(*count);
        where.push_back(destination);
        std::memset(destination, 0x11, 700);
        *count = 700;
        return 0;
    };
    EXPECT_EQ(RefillInput(f.input), 700);
    EXPECT_EQ(RefillInput(f.input), 700);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], 32768);
    EXPECT_EQ(asked[1], 32768);
    EXPECT_EQ(where[0], static_cast<void*>(f.input->windowStart));
    EXPECT_EQ(where[1], static_cast<void*>(f.input->windowStart));
    EXPECT_EQ(f.source.handleGiven, f.source.kHandle);
}

TEST(RefillInput, LowersHistoryOffsetsAndDropsThoseBelowTheHistoryArea) {
    InputFixture f(PatternBytes(20000), {3000});
    ASSERT_EQ(RefillInput(f.input), 3000);
    // Offsets chosen around the limit: after losing 3000 they are -100,
    // -2048 (kept: not below -2048), -2049 and -2900 (dropped).
    const int32_t offsets[] = {2900, 952, 951, 100};
    for (int32_t offset : offsets) {
        PushHistoryEntry(f.input, offset, 36);
        SetMainDataBegin(f.input, 200 + offset % 100);
    }
    ASSERT_EQ(RefillInput(f.input), 3000);
    const MainDataHistory& h = *f.input->history;
    // Entry 0 is the newest: offset 100.
    struct Want {
        int32_t offset, before, mainDataBegin;
    } want[] = {{0, 0, 200}, {0, 0, 251}, {-2048, 36, 252}, {-100, 36, 200}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(h.offset[i], want[i].offset) << "entry " << i;
        EXPECT_EQ(h.bytesBeforeMainData[i], want[i].before) << "entry " << i;
        EXPECT_EQ(h.mainDataBegin[i], want[i].mainDataBegin) << "entry " << i;
    }
    // The empty entries were at 0 and fall below -2048 as well.
    for (int i = 4; i < kMainDataHistoryEntries; i++) EXPECT_EQ(h.offset[i], 0) << "entry " << i;
}

TEST(RefillInput, EmptyDeliveryMarksTheEndAndAsksNoMore) {
    std::vector<uint8_t> data = PatternBytes(2500);
    InputFixture f(data, {2500});
    ASSERT_EQ(RefillInput(f.input), 2500);
    PushHistoryEntry(f.input, 2400, 4);
    f.input->cursor = f.input->windowStart + 1234;
    EXPECT_EQ(RefillInput(f.input), 0);
    EXPECT_EQ(f.input->exhausted, 1);
    // An exhausted buffer reads zeros and does not ask the source again.
    const int reads = f.source.calls.read;
    EXPECT_EQ(ReadInputByte(f.input), 0);
    EXPECT_EQ(RefillInput(f.input), 0);
    EXPECT_EQ(SeekInput(f.input, -100), 0);
    EXPECT_EQ(f.input->cursor, f.input->windowStart);
    EXPECT_EQ(f.source.calls.read, reads);
    // Nothing is rolled back: the window is empty, the history area holds the
    // last 2048 bytes and the offsets are already lowered.
    EXPECT_EQ(f.input->windowEnd, f.input->windowStart);
    EXPECT_EQ(f.input->cursor, f.input->windowStart);
    EXPECT_EQ(History(f.input), ExpectedHistory(data, 2500));
    EXPECT_EQ(f.input->history->offset[0], 2400 - 2500);
    EXPECT_EQ(f.input->lastDeliverySize, 2500);
}

TEST(ResetInputBuffer, EmptiesTheWindowAndClearsWhatTheLastDeliveryFilled) {
    InputFixture f(PatternBytes(9000), {3000});
    EXPECT_EQ(f.input->lastDeliverySize, kStoreBytes);
    RefillInput(f.input);
    RefillInput(f.input);
    PushHistoryEntry(f.input, 10, 4);
    ResetInputBuffer(f.input);
    EXPECT_EQ(f.input->windowEnd, f.input->windowStart);
    EXPECT_EQ(f.input->cursor, f.input->windowStart);
    EXPECT_EQ(f.input->history->offset[0], 0);
    EXPECT_EQ(f.input->history->bytesBeforeMainData[0], 0);
    for (int32_t i = 0; i < 3000; i++) ASSERT_EQ(f.input->store[i], 0) << "store byte " << i;
}

} // namespace
