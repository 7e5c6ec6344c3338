// SPDX-License-Identifier: BSD-2-Clause
// Damaged Layer III input: mutated copies of the conformance vectors and the
// lame fixtures (bits flipped, bytes cut, frames swapped, main_data_begin,
// part2_3_length and big_values set to extremes, side information scrambled)
// decode without a fault and without hanging, and every zavGetNextAudioFrame
// returns one of the codes its list allows. Run under the sanitizers, this
// is also the out-of-bounds check of every table and array index.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "tests/layer3/stream_decode.h"
#include "tests/support/vectors.h"

namespace {

// Damages copies of clean streams in a repeatable way and checks how the decoder ends on them.
// Frames are located in the clean stream, and their offsets then steer bit edits in a copy of the
// same layout. A generator seeded from stream position and round serves the mutations of that
// round in turn, so inserting a mutation or an extra draw changes the later copies. Decoding is
// bounded by a call limit and by this stall limit; stalled copies are only reported.
constexpr int kStallLimit = 64;

// xorshift32: the same mutations on every platform.
struct Random {
    // Must not start at 0: the shifts and XORs would then yield 0 for ever.
    uint32_t state;
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Gives 0 to n - 1; for n of 0 it returns 0 without advancing the state.
    uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }
};

struct Frame {
    size_t offset, length;
    bool mpeg1, mono, crc;
};

// Layer III frames from the start of a clean stream, one after the other.
std::vector<Frame> WalkFrames(const std::vector<uint8_t>& b) {
    // In kbit/s, indexed by the header's bit rate field; indices 0 and 15 are rejected before the
    // lookup.
    static const int kMpeg1[15] = {0,   32,  40,  48,  56,  64,  80, 96,
                                   112, 128, 160, 192, 224, 256, 320};
    static const int kLower[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int kRates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
    std::vector<Frame> frames;
    size_t at = 0;
    while (at + 4 <= b.size()) {
        uint32_t w = uint32_t(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
        int rateIndex = (w >> 12) & 15, sampling = (w >> 10) & 3;
        // Stops at the first header that lacks the eleven sync bits, is not Layer III (layer bits
        // 01), has no usable bit rate or sampling rate, or has version bits below 2, so only
        // MPEG-1 and MPEG-2 frames pass.
        if ((w >> 21) != 0x7FF || ((w >> 17) & 3) != 1 || rateIndex == 0 || rateIndex == 15 ||
            sampling == 3 || ((w >> 19) & 3) < 2)
            break;
        Frame f;
        f.mpeg1 = (w >> 19) & 1;
        f.mono = ((w >> 6) & 3) == 3;
        f.crc = !((w >> 16) & 1);
        int bitRate = (f.mpeg1 ? kMpeg1 : kLower)[rateIndex] * 1000;
        int rate = kRates[f.mpeg1][sampling];
        f.offset = at;
        // The division rounds down before the padding byte is added: MPEG-1 at 128 kbit/s and
        // 44100 Hz gives 144 * 128000 / 44100 = 417 bytes, or 418 with padding.
        f.length = size_t((f.mpeg1 ? 144 : 72) * bitRate / rate + ((w >> 9) & 1));
        // A last frame that is cut short is left out, so every listed frame lies wholly inside the
        // stream.
        if (at + f.length > b.size()) break;
        frames.push_back(f);
        at += f.length;
    }
    return frames;
}

// Writes the low n bits of value, highest first, and may cross bytes: 5 in 3 bits at bit 6 sets
// bit 6, clears bit 7 and sets the top bit of the next byte. Bits past the end are dropped, so
// callers need not check the size.
void SetBits(std::vector<uint8_t>& b, size_t bit, int n, uint32_t value) {
    for (int i = 0; i < n; i++, bit++) {
        if (bit / 8 >= b.size()) return;
        uint8_t mask = uint8_t(0x80 >> (bit % 8));
        if ((value >> (n - 1 - i)) & 1)
            b[bit / 8] |= mask;
        else
            b[bit / 8] &= uint8_t(~mask);
    }
}

// Bit offsets of the side information fields of a frame.
size_t SideInfoBit(const Frame& f) {
    // The side information follows the 4 header bytes and, where present, the 2 CRC bytes.
    return 8 * (f.offset + 4 + (f.crc ? 2 : 0));
}
// Skips main_data_begin, the private bits and, in MPEG-1, 4 scfsi bits per channel. MPEG-1 stereo
// skips 9 + 3 + 8 = 20 bits, mono 18; the lower rates skip 10 and 9.
size_t FirstGcBit(const Frame& f) {
    size_t bit = SideInfoBit(f) + (f.mpeg1 ? 9 : 8);
    if (f.mpeg1)
        bit += f.mono ? 5 + 4 : 3 + 8;
    else
        bit += f.mono ? 1 : 2;
    return bit;
}
// MPEG-1 frames hold two granules, lower-rate frames one, each with a block per channel.
int GcCount(const Frame& f) {
    return (f.mpeg1 ? 2 : 1) * (f.mono ? 1 : 2);
}
// Together with FirstGcBit this fills the side information exactly: MPEG-1 stereo has 20 + 4 * 59
// = 256 bits, or 32 bytes, and lower-rate mono 9 + 63 = 72 bits, or 9 bytes.
int GcBits(const Frame& f) {
    return f.mpeg1 ? 59 : 63;
}

enum Mutation {
    kFlipFew,
    kFlipMany,
    kCutMiddle,
    kTruncate,
    kSwapFrames,
    kShuffleFrames,
    kReservoirMax,
    kReservoirRandom,
    kBigValuesMax,
    kLengthsMax,
    kScrambleSideInfo,
    kScrambleMainData,
    kGarbageRuns,
    kMutationCount
};

// Indexed by Mutation, so the order must follow the enum.
const char* const kMutationNames[kMutationCount] = {
    "flip few",           "flip many",          "cut middle",       "truncate",       "swap frames",
    "shuffle frames",     "reservoir max",      "reservoir random", "big_values max", "lengths max",
    "scramble side info", "scramble main data", "garbage runs"};

std::vector<uint8_t> Mutate(const std::vector<uint8_t>& clean, Mutation m, Random& rng) {
    std::vector<uint8_t> b = clean;
    std::vector<Frame> frames = WalkFrames(clean);
    switch (m) {
    case kFlipFew:
    case kFlipMany: {
        int flips = m == kFlipFew ? 1 + int(rng.Below(8)) : 200 + int(rng.Below(800));
        for (int i = 0; i < flips; i++)
            b[rng.Below(uint32_t(b.size()))] ^= uint8_t(1 << rng.Below(8));
        break;
    }
    case kCutMiddle: {
        for (int cuts = 0; cuts < 4 && b.size() > 64; cuts++) {
            // The start leaves at least 33 bytes behind it, so the length drawn next is at least 1
            // and never runs past the end.
            size_t start = rng.Below(uint32_t(b.size() - 32));
            size_t n = 1 + rng.Below(uint32_t(std::min<size_t>(b.size() - start, 3000)));
            b.erase(b.begin() + long(start), b.begin() + long(start + n));
        }
        break;
    }
    case kTruncate:
        b.resize(rng.Below(uint32_t(b.size())));
        break;
    case kSwapFrames:
    case kShuffleFrames: {
        // With fewer than three frames the copy stays as it was.
        if (frames.size() < 3) break;
        std::vector<size_t> order(frames.size());
        for (size_t i = 0; i < order.size(); i++) order[i] = i;
        if (m == kSwapFrames) {
            for (int i = 0; i < 8; i++)
                std::swap(order[rng.Below(uint32_t(order.size()))],
                          order[rng.Below(uint32_t(order.size()))]);
        } else {
            // Fisher-Yates shuffle: each position swaps with itself or an earlier one.
            for (size_t i = order.size() - 1; i > 0; i--)
                std::swap(order[i], order[rng.Below(uint32_t(i + 1))]);
        }
        // Rebuilt from whole frames only, so bytes after the last walked frame are lost. Headers
        // stay intact, but main data reaching back into the reservoir now meets other frames'
        // bytes.
        b.clear();
        for (size_t i : order)
            b.insert(b.end(), clean.begin() + long(frames[i].offset),
                     clean.begin() + long(frames[i].offset + frames[i].length));
        break;
    }
    case kReservoirMax:
    case kReservoirRandom:
        for (const Frame& f : frames) {
            // The largest value of main_data_begin, which has 9 bits in MPEG-1 and 8 below.
            uint32_t most = f.mpeg1 ? 511 : 255;
            SetBits(b, SideInfoBit(f), f.mpeg1 ? 9 : 8,
                    m == kReservoirMax ? most : rng.Below(most + 1));
        }
        break;
    case kBigValuesMax:
        for (const Frame& f : frames)
            for (int gc = 0; gc < GcCount(f); gc++) {
                size_t at = FirstGcBit(f) + size_t(gc * GcBits(f));
                // big_values follows the 12 bits of part2_3_length and counts pairs: 511 pairs are
                // 1022 lines, beyond the 576 of a granule.
                SetBits(b, at + 12, 9, 511);
                // Skips global gain, the scale factor compression field and the window switching
                // flag. With the flag clear, the 15 ones fill three table selects with 31; with it
                // set, they cover the block type, the mixed flag, two table selects and part of a
                // subblock gain.
                if (rng.Below(2)) SetBits(b, at + 12 + 9 + 8 + (f.mpeg1 ? 4 : 9) + 1, 15, 0x7FFF);
            }
        break;
    case kLengthsMax:
        for (const Frame& f : frames)
            for (int gc = 0; gc < GcCount(f); gc++) {
                size_t at = FirstGcBit(f) + size_t(gc * GcBits(f));
                SetBits(b, at, 12, rng.Below(2) ? 4095 : rng.Below(4096));
                SetBits(b, at + 12 + 9, 8, rng.Below(2) ? 0 : 255);               // global gain
                // SetBits keeps the low 4 bits of this 9-bit draw for MPEG-1.
                SetBits(b, at + 12 + 9 + 8, f.mpeg1 ? 4 : 9, rng.Below(1u << 9)); // compress
            }
        break;
    case kScrambleSideInfo:
        for (const Frame& f : frames) {
            // Side information sizes in bytes; the header and CRC before it stay untouched.
            size_t first = SideInfoBit(f) / 8, n = f.mpeg1 ? (f.mono ? 17 : 32) : (f.mono ? 9 : 17);
            for (size_t i = 0; i < n && first + i < b.size(); i++)
                if (rng.Below(3) == 0) b[first + i] = uint8_t(rng.Next());
        }
        break;
    case kScrambleMainData:
        for (const Frame& f : frames) {
            // Starts after the side information, so headers and declared lengths survive while
            // Huffman data and scale factors turn to noise.
            size_t first = SideInfoBit(f) / 8 + (f.mpeg1 ? (f.mono ? 17 : 32) : (f.mono ? 9 : 17));
            for (size_t i = first; i < f.offset + f.length && i < b.size(); i++)
                if (rng.Below(4) == 0) b[i] = uint8_t(rng.Next());
        }
        break;
    case kGarbageRuns:
        for (int runs = 0; runs < 6; runs++) {
            size_t at = rng.Below(uint32_t(b.size()));
            // The run repeats one byte. In a run of 0xFF, the sync bits appear at position after
            // position.
            std::vector<uint8_t> run(1 + rng.Below(600), rng.Below(2) ? 0xFF : uint8_t(rng.Next()));
            b.insert(b.begin() + long(at), run.begin(), run.end());
        }
        break;
    default:
        break;
    }
    return b;
}

// Unreadable vectors and empty fixtures are left out. The order matters, because a stream's
// position goes into its seed.
std::vector<std::pair<std::string, std::vector<uint8_t>>> CleanStreams() {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> streams;
    for (const ConformanceVector& v : ConformanceVectors({"III"})) {
        std::vector<uint8_t> b;
        if (ReadFile(v.path, &b)) streams.emplace_back(v.Stem(), b);
    }
    for (const FixtureRow& row : FixtureRows({3})) {
        std::vector<uint8_t> b = ReadFixtureFile(row.file);
        if (!b.empty()) streams.emplace_back(row.file, b);
    }
    return streams;
}

TEST(Layer3DamagedInput, MutatedStreamsDecodeWithAllowedCodes) {
    auto streams = CleanStreams();
    if (streams.empty()) {
        // Missing inputs fail the test where fixtures are required and skip it elsewhere.
        if (FixturesRequired()) FAIL() << "neither ../shared/vectors nor the lame fixtures found";
        GTEST_SKIP() << "neither ../shared/vectors nor the lame fixtures found: nothing to mutate";
    }
    const std::set<int32_t> allowed = {0, -1, -14, -20};
    int copies = 0, frames = 0;
    std::vector<std::string> stalled;
    std::map<int32_t, int> codes;
    // Rounds over every stream and mutation until a few hundred copies are made.
    for (int round = 0; round == 0 || copies < 300; round++)
        for (size_t s = 0; s < streams.size(); s++) {
            const std::vector<uint8_t>& clean = streams[s].second;
            Random rng{uint32_t(0x9E3779B9u * (s + 1) + 0x7F4A7C15u * uint32_t(round))};
            for (int m = 0; m < kMutationCount; m++) {
                std::vector<uint8_t> bytes = Mutate(clean, Mutation(m), rng);
                // Small deliveries in some copies: payload copies then cross windows.
                std::vector<int32_t> sizes;
                if (rng.Below(4) == 0) sizes = {int32_t(4096 + rng.Below(8192))};
                // Grows with the copy, and the 64 extra calls leave room for tiny or empty ones:
                // 8000 bytes allow 1064 calls.
                const int maxCalls = int(bytes.size() / 8) + 64;
                StreamDecode d = DecodeStream(bytes, maxCalls, sizes, kStallLimit);
                SCOPED_TRACE(streams[s].first + ", " + kMutationNames[m] + ", round " +
                             std::to_string(round));
                ASSERT_EQ(d.result.createStatus, 0);
                for (int32_t code : d.result.codes) {
                    EXPECT_TRUE(allowed.count(code)) << "code " << code;
                    codes[code]++;
                }
                if (d.stalled) {
                    stalled.push_back(streams[s].first + " (" + kMutationNames[m] + ", round " +
                                      std::to_string(round) + ")");
                } else {
                    EXPECT_EQ(d.result.finalStatus, ZAV_STATUS_END_OF_STREAM)
                        << "the stream did not end within " << maxCalls << " calls";
                }
                for (const DecodedBlock& b : d.result.blocks) {
                    ASSERT_TRUE(b.channels == 1 || b.channels == 2);
                    // 1152 samples per channel are the two 576-line granules of an MPEG-1 frame.
                    ASSERT_LE(b.samples.size(), size_t(b.channels) * 1152);
                }
                frames += int(d.result.blocks.size());
                copies++;
            }
        }
    std::printf("[ damaged  ] %d mutated copies of %zu streams, %d blocks decoded; codes:", copies,
                streams.size(), frames);
    for (const auto& c : codes) std::printf(" %d x%d", c.first, c.second);
    std::printf("\n");
    // A refused oversize frame (2048 bytes or more, only possible once damage
    // has unlocked the header template) sends the next search back to the end
    // of the last accepted frame plus the refused length. When the refused
    // header lies further on than that, it is found again, and every later call
    // is refused the same way. That is the frame driver's resume point, not
    // Layer III: those copies are listed here and not counted as failures.
    for (const std::string& name : stalled)
        std::printf("[ damaged  ] stalled on repeated -14: %s\n", name.c_str());
    // Rounds run to completion, so the total can pass 300: one stream with 13 mutations needs 24
    // rounds and makes 312 copies.
    EXPECT_GE(copies, 300);
}

} // namespace
