// SPDX-License-Identifier: BSD-2-Clause
// The host layer's memory source, through its table as the library calls
// it: deliveries in order and in the chosen sizes, positions from the bytes
// consumed, jumps within the bytes, the stream the query names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/host/memory_source.h"

namespace {

// Drives a MemorySource through the function table it hands out and compares the delivered bytes,
// the reported positions and the answers to requests with values worked out by hand. The input is
// a byte pattern that repeats after 256 bytes, so a lost, doubled or swapped piece shows up in the
// comparison. A read takes the wanted count in and gives the delivered count back through the same
// variable, and positions build on the reads or jumps made before. Each test, and each case in a
// loop, starts with a fresh source, because position and settings are kept in it.
std::vector<uint8_t> Counting(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; i++) bytes[i] = uint8_t(i * 7 + 1);
    return bytes;
}

// Reads asking for `ask` bytes until a read delivers none; the counts.
std::vector<int32_t> ReadAll(zavhost::MemorySource& source, int32_t ask,
                             std::vector<uint8_t>* out) {
    const AudioSource* t = source.Table();
    std::vector<int32_t> counts;
    for (;;) {
        // Eight spare bytes filled with 0xEE stand behind the requested room, so that the byte
        // after a full delivery can be looked at without leaving the vector.
        std::vector<uint8_t> window(size_t(ask) + 8, 0xEE);
        int32_t count = ask;
        EXPECT_EQ(t->read(t, nullptr, window.data(), &count), 0);
        // The last count is recorded too, which is why the expected lists end in 0.
        counts.push_back(count);
        // The limit of 100 reads ends the loop if a source never reports its end.
        if (count <= 0 || counts.size() > 100) return counts;
        EXPECT_EQ(window[size_t(count)], 0xEE) << "wrote past the delivery";
        out->insert(out->end(), window.begin(), window.begin() + count);
    }
}

TEST(MemorySource, DeliversTheBytesInOrderInTheChosenSizesAndNoMoreThanAsked) {
    const std::vector<uint8_t> bytes = Counting(100);
    struct Case {
        std::vector<int32_t> sizes;
        int32_t ask;
        std::vector<int32_t> counts;
    } cases[] = {
        {{}, 40, {40, 40, 20, 0}},
        {{7, 60}, 40, {7, 40, 7, 40, 6, 0}},
        {{0}, 40, {0}}, // a delivery of nothing is the end of the input
    };
    for (const Case& c : cases) {
        zavhost::MemorySource source(bytes.data(), bytes.size());
        source.deliverySizes = c.sizes;
        std::vector<uint8_t> served;
        EXPECT_EQ(ReadAll(source, c.ask, &served), c.counts);
        // A case with a single count delivers nothing, so there are no bytes to compare.
        if (c.counts.size() > 1) {
            EXPECT_EQ(served, bytes);
        }
    }
}

TEST(MemorySource, PositionsCountTheBytesTheDecoderConsumed) {
    const std::vector<uint8_t> bytes = Counting(5000);
    zavhost::MemorySource source(bytes.data(), bytes.size());
    const AudioSource* t = source.Table();
    std::vector<uint8_t> window(4096);
    for (int i = 0; i < 2; i++) { // the second delivery begins at 4096
        int32_t count = 4096;
        ASSERT_EQ(t->read(t, nullptr, window.data(), &count), 0);
    }
    double rate = 0, time = -1;
    AudioAbsPosition abs{};
    // The argument 100 is how far the decoder has got in the latest delivery. That one began at
    // 4096, so the position is 4196, not the 5000 bytes already handed out.
    EXPECT_EQ(t->getRatePosition(t, nullptr, 100, &rate), 0);
    EXPECT_EQ(rate, 4196.0);
    EXPECT_EQ(t->getAbsPosition(t, nullptr, 100, &abs), 0);
    // The position is split into 32-bit words with the low one first; the high one stays 0 below 4
    // GiB.
    EXPECT_EQ(abs.words[0], 4196);
    EXPECT_EQ(abs.words[1], 0);
    EXPECT_EQ(t->getTimePosition(t, nullptr, 100, &time), 0);
    EXPECT_EQ(time, 0.0) << "no bit rate announced yet";
    int32_t bitRate = 128000;
    // Time is worked out from the byte position and this rate, so it can be asked for usefully
    // only after the request: 4196 x 8 / 128000 is about 0.262 seconds.
    EXPECT_EQ(t->request(t, nullptr, ZAV_REQUEST_BIT_RATE, &bitRate), 0);
    EXPECT_EQ(t->getTimePosition(t, nullptr, 100, &time), 0);
    EXPECT_EQ(time, 4196.0 * 8 / 128000);
}

TEST(MemorySource, JumpsMoveWithinTheBytesAndRefuseWhatIsNoPlace) {
    const std::vector<uint8_t> bytes = Counting(1000);
    struct Case {
        const char* what;
        int32_t bitRate;
        // A lambda without captures turns into this plain function pointer, so each row can call a
        // different entry of the table.
        int32_t (*jump)(const AudioSource* t, double value);
        double value;
        int32_t answer;
        size_t position; // after the jump, from 500
    } cases[] = {
        {"rate", 0,
         [](const AudioSource* t, double v) { return t->setRatePosition(t, nullptr, &v); }, 123, 0,
         123},
        {"rate past the end", 0,
         [](const AudioSource* t, double v) { return t->setRatePosition(t, nullptr, &v); }, 5000, 0,
         1000},
        {"negative rate", 0,
         [](const AudioSource* t, double v) { return t->setRatePosition(t, nullptr, &v); }, -1, -1,
         500},
        {"rate not a number", 0,
         [](const AudioSource* t, double v) { return t->setRatePosition(t, nullptr, &v); }, NAN, -1,
         500},
        {"absolute", 0,
         [](const AudioSource* t, double v) {
             const AudioAbsPosition to{{int32_t(v), 0, 0}};
             return t->setAbsPosition(t, nullptr, &to);
         },
         77, 0, 77},
        {"absolute past 4 GiB", 0,
         [](const AudioSource* t, double v) {
             // The high word 1 adds 4 GiB to the 77, which puts the target far past the 1000
             // bytes. Like a rate past the end, it is accepted and stops at the end.
             const AudioAbsPosition to{{int32_t(v), 1, 0}};
             return t->setAbsPosition(t, nullptr, &to);
         },
         77, 0, 1000},
        {"time", 8000, // 1000 bytes a second
         [](const AudioSource* t, double v) { return t->setTimePosition(t, nullptr, &v); }, 0.25, 0,
         250},
        {"time without a bit rate", 0,
         [](const AudioSource* t, double v) { return t->setTimePosition(t, nullptr, &v); }, 0.25,
         -1, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zavhost::MemorySource source(bytes.data(), bytes.size());
        source.bitRate = c.bitRate;
        // Starting in the middle makes a refused jump visible: the position must still be 500,
        // neither 0 nor the end.
        source.Seek(500);
        EXPECT_EQ(c.jump(source.Table(), c.value), c.answer);
        EXPECT_EQ(source.position, c.position);
    }
}

TEST(MemorySource, TheQueryNamesStreamZeroUntilARequestSelectsAnother) {
    // There are no bytes behind this source; the information and the stream selection do not
    // depend on them.
    zavhost::MemorySource source;
    const AudioSource* t = source.Table();
    AudioSourceInfo info{};
    EXPECT_EQ(t->information(t, &info), 0);
    EXPECT_EQ(info.streamType, 1);
    EXPECT_EQ(info.entryCount, 0);
    int32_t stream = 0;
    EXPECT_EQ(t->query(t, nullptr, ZAV_REQUEST_SELECT_STREAM, &stream), 0);
    EXPECT_EQ(stream, ZAV_STREAM_MPEG_AUDIO_0);
    int32_t chosen = 0x1C3;
    // The same code serves both directions: request stores the number and query gives it back.
    EXPECT_EQ(t->request(t, nullptr, ZAV_REQUEST_SELECT_STREAM, &chosen), 0);
    EXPECT_EQ(t->query(t, nullptr, ZAV_REQUEST_SELECT_STREAM, &stream), 0);
    EXPECT_EQ(stream, 0x1C3);
    // A code that request accepts need not be one that query answers; the bit rate can be set but
    // not asked for here.
    EXPECT_EQ(t->query(t, nullptr, ZAV_REQUEST_BIT_RATE, &stream), -1) << "not a query";
}

} // namespace
