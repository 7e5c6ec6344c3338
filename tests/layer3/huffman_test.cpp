// SPDX-License-Identifier: BSD-2-Clause
// Huffman code books and decoding: the built tables, single decodes, every
// codeword of every table, and the count1 budget with its repositioning.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "audio/layer3/huffman.h"
#include "audio/layer3/huffman_tables.h"
#include "audio/layer3/layer3.h"
#include "tests/layer3/layer3_test_util.h"
#include "tests/support/test_data.h"

namespace {

TEST(HuffmanTables, EntryCounts) {
    Layer3TestFrame s; // builds the tables
    HuffmanTableUsage u = GetHuffmanTableUsage();
    EXPECT_EQ(u.pairEntries, 19954);
    EXPECT_EQ(u.quadEntries[0], 1026);
    EXPECT_EQ(u.quadEntries[1], 258);
    EXPECT_EQ(u.pairEntries + u.quadEntries[0] + u.quadEntries[1], 21238);
    EXPECT_EQ(HuffmanQuadTables[0][0], 10);
    EXPECT_EQ(HuffmanQuadTables[1][0], 8);
}

TEST(HuffmanTables, SharedTables) {
    Layer3TestFrame s;
    EXPECT_EQ(HuffmanPairTables[4], HuffmanPairTables[3]);
    EXPECT_EQ(HuffmanPairTables[14], HuffmanPairTables[13]);
    for (int ts = 17; ts <= 23; ts++) EXPECT_EQ(HuffmanPairTables[ts], HuffmanPairTables[16]);
    for (int ts = 25; ts <= 31; ts++) EXPECT_EQ(HuffmanPairTables[ts], HuffmanPairTables[24]);
    // 15 (no linbits) and 16 (linbits) differ in code book; 13 and 15 too.
    EXPECT_NE(HuffmanPairTables[15], HuffmanPairTables[16]);
    EXPECT_NE(HuffmanPairTables[13], HuffmanPairTables[15]);
    EXPECT_EQ(HuffmanPairTables[1][0], 5); // first-level width of table 1
}

TEST(HuffmanTables, BuildIsIdempotent) {
    Layer3TestFrame s;
    const uint16_t* before = HuffmanPairTables[24];
    uint16_t first[64];
    std::memcpy(first, before, sizeof first);
    BuildHuffmanTables();
    EXPECT_EQ(HuffmanPairTables[24], before);
    EXPECT_EQ(std::memcmp(first, HuffmanPairTables[24], sizeof first), 0);
}

// The descriptions kept in the code are the ISO code books, entry by entry.
TEST(HuffmanTables, DescriptionsMatchIsoCodeBooks) {
    const std::string shared = SharedDir();
    if (shared.empty()) GTEST_SKIP() << "../shared not found: ISO code books not compared";
    std::vector<uint8_t> json;
    ASSERT_TRUE(ReadFile(shared + "/iso-tables/layer3_huffman.json", &json));
    const std::string text(json.begin(), json.end());
    // Entries are [x, y, hlen, "hcod"] under the latest "table_select", and
    // [v, w, x, y, hlen, "hcod"] for count1 tables A, then B.
    int tableSelect = -1, pairs = 0, quads = 0;
    for (size_t p = 0; p < text.size(); p++) {
        if (text.compare(p, 16, "\"table_select\": ") == 0) {
            tableSelect = std::atoi(text.c_str() + p + 16);
            continue;
        }
        if (text[p] != '[' || p + 1 >= text.size() || !std::isdigit((unsigned char)text[p + 1]))
            continue;
        int v[6], n = 0;
        size_t q = p + 1;
        while (n < 6 && std::isdigit((unsigned char)text[q])) {
            v[n++] = std::atoi(text.c_str() + q);
            while (std::isdigit((unsigned char)text[q])) q++;
            while (text[q] == ',' || text[q] == ' ') q++;
        }
        ASSERT_EQ(text[q], '"');
        size_t close = text.find('"', q + 1);
        const uint32_t code = uint32_t(std::stoul(text.substr(q + 1, close - q - 1), nullptr, 2));
        if (n == 3) {
            Codeword c = PairCodeword(tableSelect, v[0], v[1]);
            EXPECT_EQ(c.length, v[2]) << tableSelect << " " << v[0] << " " << v[1];
            EXPECT_EQ(c.code, code) << tableSelect << " " << v[0] << " " << v[1];
            pairs++;
        } else {
            ASSERT_EQ(n, 5) << text.substr(p, 40);
            Codeword c = QuadCodeword(quads / 16, 8 * v[0] + 4 * v[1] + 2 * v[2] + v[3]);
            EXPECT_EQ(c.length, v[4]) << quads;
            EXPECT_EQ(c.code, code) << quads;
            quads++;
        }
        p = close;
    }
    EXPECT_EQ(pairs, 4 + 9 + 9 + 16 + 16 + 36 * 3 + 64 * 3 + 256 * 4);
    EXPECT_EQ(quads, 32);
}

struct PairDecode {
    int16_t x, y;
    int32_t bits;
};

PairDecode DecodeOnePair(Layer3TestFrame& s, int tableSelect, const std::vector<uint8_t>& bytes) {
    BitReader* r = s->bitReader;
    LoadBits(r, bytes);
    int16_t values[2] = {123, 456};
    DecodeBigValues(r, tableSelect, values, 2);
    return {values[0], values[1], BitPosition(r)};
}

TEST(HuffmanDecode, Table1) {
    Layer3TestFrame s;
    // "1" is (0, 0) in one bit.
    PairDecode a = DecodeOnePair(s, 1, {0x80});
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(a.bits, 1);
    // "001" then sign bit 1: (0, -1) in four bits.
    PairDecode b = DecodeOnePair(s, 1, {0x30});
    EXPECT_EQ(b.x, 0);
    EXPECT_EQ(b.y, -1);
    EXPECT_EQ(b.bits, 4);
    // "000" takes two sign bits: "000" "1" "0" is (-1, 1).
    PairDecode c = DecodeOnePair(s, 1, {0x10});
    EXPECT_EQ(c.x, -1);
    EXPECT_EQ(c.y, 1);
    EXPECT_EQ(c.bits, 5);
}

TEST(HuffmanDecode, Table24EscapeWithSign) {
    Layer3TestFrame s;
    // x = 15 + 3 with its sign set, y = 2 positive.
    BitWriter w;
    Codeword c = PairCodeword(24, 15, 2);
    w.Put(c.code, c.length);
    w.Put(3, 4); // linbits of x
    w.Put(1, 1); // x negative
    w.Put(0, 1); // y positive
    w.PadToByte();
    PairDecode d = DecodeOnePair(s, 24, w.bytes());
    EXPECT_EQ(d.x, -18);
    EXPECT_EQ(d.y, 2);
    EXPECT_EQ(d.bits, c.length + 6);
}

TEST(HuffmanDecode, Table31LargestMagnitude) {
    Layer3TestFrame s;
    BitWriter w;
    Codeword c = PairCodeword(31, 15, 15);
    w.Put(c.code, c.length);
    w.Put(8191, 13);
    w.Put(0, 1);
    w.Put(8191, 13);
    w.Put(1, 1);
    w.PadToByte();
    PairDecode d = DecodeOnePair(s, 31, w.bytes());
    EXPECT_EQ(d.x, 15 + 8191);
    EXPECT_EQ(d.y, -(15 + 8191));
    EXPECT_EQ(d.x, 8206);
}

TEST(HuffmanDecode, TableZeroAndEmptyRegion) {
    Layer3TestFrame s;
    BitReader* r = s->bitReader;
    LoadBits(r, {0xFF, 0xFF});
    int16_t values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    DecodeBigValues(r, 0, values, 4);
    EXPECT_EQ(BitPosition(r), 0);
    for (int i = 0; i < 4; i++) EXPECT_EQ(values[i], 0);
    EXPECT_EQ(values[4], 5);
    DecodeBigValues(r, 5, values + 4, 0);
    EXPECT_EQ(BitPosition(r), 0);
    EXPECT_EQ(values[4], 5);
}

// Every pair of every table with a code book, in every sign combination and
// with linbits values at both ends, decodes back to itself with its exact bit
// count.
TEST(HuffmanDecode, EveryCodewordOfEveryTable) {
    Layer3TestFrame s;
    int pairs = 0;
    for (int ts = 1; ts < 32; ts++) {
        if (!PairCodeDescriptions[ts]) continue;
        const int dimension = PairCodeDescriptions[ts][0] >> 8;
        const int linbits = HuffmanLinbits[ts];
        std::vector<int> magnitudes;
        for (int v = 0; v < dimension; v++) magnitudes.push_back(v);
        if (linbits) magnitudes.push_back(15 + (1 << linbits) - 1);
        for (int ax : magnitudes)
            for (int ay : magnitudes)
                for (int signs = 0; signs < 4; signs++) {
                    int x = (signs & 2) ? -ax : ax, y = (signs & 1) ? -ay : ay;
                    if ((x < 0 && ax == 0) || (y < 0 && ay == 0)) continue;
                    BitWriter w;
                    PutPair(w, ts, x, y);
                    PutPair(w, ts, y, x); // a second pair right behind
                    size_t bits = w.BitCount();
                    w.PadToByte();
                    BitReader* r = s->bitReader;
                    LoadBits(r, w.bytes());
                    int16_t values[4] = {};
                    DecodeBigValues(r, ts, values, 4);
                    ASSERT_EQ(values[0], x) << "table " << ts;
                    ASSERT_EQ(values[1], y) << "table " << ts;
                    ASSERT_EQ(values[2], y) << "table " << ts;
                    ASSERT_EQ(values[3], x) << "table " << ts;
                    ASSERT_EQ(BitPosition(r), int32_t(bits)) << "table " << ts;
                    pairs++;
                }
    }
    EXPECT_GT(pairs, 10000);
}

TEST(HuffmanDecode, EveryQuadruple) {
    Layer3TestFrame s;
    for (int t = 0; t < 2; t++)
        for (int k = 0; k < 16; k++)
            for (int signs = 0; signs < 16; signs++) {
                int q[4];
                bool valid = true;
                for (int j = 0; j < 4; j++) {
                    int mag = (k >> (3 - j)) & 1;
                    bool negative = (signs >> (3 - j)) & 1;
                    if (negative && !mag) valid = false;
                    q[j] = negative ? -mag : mag;
                }
                if (!valid) continue;
                BitWriter w;
                PutQuad(w, t, q);
                int32_t bits = int32_t(w.BitCount());
                LoadBits(s->bitReader, w);
                int16_t values[576] = {};
                int32_t nz = DecodeCount1(s->bitReader, t, values, 572, bits);
                for (int j = 0; j < 4; j++) ASSERT_EQ(values[572 + j], q[j]) << t << " " << k;
                ASSERT_EQ(BitPosition(s->bitReader), bits);
                int last = -1;
                for (int j = 0; j < 4; j++)
                    if (q[j]) last = 572 + j;
                ASSERT_EQ(nz, last + 1 > 0 ? last + 1 : 0);
            }
}

// Bits one at a time from a byte string, zeros past its end.
struct SerialBits {
    const std::vector<uint8_t>& bytes;
    size_t position;
    uint32_t Bit() {
        const size_t byte = position / 8;
        const uint32_t b = byte < bytes.size() ? (bytes[byte] >> (7 - position % 8)) & 1u : 0u;
        position++;
        return b;
    }
    uint32_t Bits(int n) {
        uint32_t v = 0;
        while (n-- > 0) v = v << 1 | Bit();
        return v;
    }
};

// A value after its codeword: linbits when it is an escape, then its sign.
int SerialValue(SerialBits& in, int magnitude, int linbits) {
    if (linbits && magnitude == 15) magnitude += int(in.Bits(linbits));
    return magnitude && in.Bit() ? -magnitude : magnitude;
}

// One pair read the plain way: the code book searched after every bit.
bool SerialPair(SerialBits& in, int ts, int* x, int* y) {
    const int dimension = PairCodeDescriptions[ts][0] >> 8;
    uint32_t code = 0;
    for (int length = 1; length <= 19; length++) {
        code = code << 1 | in.Bit();
        for (int i = 0; i < dimension * dimension; i++) {
            Codeword c = PairCodeword(ts, i / dimension, i % dimension);
            if (c.length != length || c.code != code) continue;
            *x = SerialValue(in, i / dimension, HuffmanLinbits[ts]);
            *y = SerialValue(in, i % dimension, HuffmanLinbits[ts]);
            return true;
        }
    }
    return false;
}

// Random bits decode as the code books say, pair after pair, from any bit of
// a word and on past the end of the reader's buffer, where the bits are zero.
TEST(HuffmanDecode, RandomBitsDecodeLikeTheCodeBooks) {
    Layer3TestFrame s;
    std::mt19937 random(12345); // the same bits on every platform
    struct Place {
        size_t bytes;
        int64_t start; // bit position; negative: counted from the end of the bytes
    };
    const Place places[] = {{600, 0},
                            {600, 13},
                            {600, 31},
                            {600, 32},
                            {600, 47},
                            {size_t(kBitReaderBytes), -9},
                            {size_t(kBitReaderBytes), -300}};
    for (int ts = 1; ts < 32; ts++) {
        if (!PairCodeDescriptions[ts]) continue;
        for (const Place& place : places) {
            std::vector<uint8_t> bytes(place.bytes);
            for (uint8_t& b : bytes) b = uint8_t(random());
            const int64_t start =
                place.start >= 0 ? place.start : 8 * int64_t(bytes.size()) + place.start;
            BitReader* r = s->bitReader;
            LoadBits(r, bytes);
            MoveBits(r, int32_t(start));
            int16_t values[120];
            DecodeBigValues(r, ts, values, 120);
            SerialBits in{bytes, size_t(start)};
            for (int i = 0; i < 60; i++) {
                int x = 0, y = 0;
                ASSERT_TRUE(SerialPair(in, ts, &x, &y)) << "table " << ts;
                ASSERT_EQ(values[2 * i], x) << "table " << ts << " pair " << i << " from " << start;
                ASSERT_EQ(values[2 * i + 1], y)
                    << "table " << ts << " pair " << i << " from " << start;
            }
            ASSERT_EQ(BitPosition(r), int64_t(in.position)) << "table " << ts << " from " << start;
        }
    }
}

// Random bits through both count1 tables: 100 quadruples up to line 576,
// from several bits of a word, against the code book searched bit by bit.
TEST(HuffmanDecode, RandomBitsDecodeLikeTheCount1CodeBooks) {
    Layer3TestFrame s;
    std::mt19937 random(777);
    for (int table = 0; table < 2; table++) {
        for (int start : {0, 5, 31, 32, 63}) {
            std::vector<uint8_t> bytes(200);
            for (uint8_t& b : bytes) b = uint8_t(random());
            SerialBits in{bytes, size_t(start)};
            std::vector<int> want;
            while (want.size() < 400) {
                uint32_t code = 0;
                int k = -1;
                for (int length = 1; length <= 6 && k < 0; length++) {
                    code = code << 1 | in.Bit();
                    for (int q = 0; q < 16; q++) {
                        Codeword c = QuadCodeword(table, q);
                        if (c.length == length && c.code == code) k = q;
                    }
                }
                ASSERT_GE(k, 0);
                for (int j = 0; j < 4; j++) {
                    const int magnitude = (k >> (3 - j)) & 1;
                    want.push_back(magnitude && in.Bit() ? -1 : magnitude);
                }
            }
            const int32_t bits = int32_t(in.position) - start;
            LoadBits(s->bitReader, bytes);
            MoveBits(s->bitReader, start);
            int16_t values[576] = {};
            const int32_t nz = DecodeCount1(s->bitReader, table, values, 176, bits);
            for (size_t i = 0; i < want.size(); i++)
                ASSERT_EQ(values[176 + i], want[i])
                    << "table " << table << " from " << start << " line " << 176 + i;
            EXPECT_EQ(BitPosition(s->bitReader), int32_t(in.position));
            int last = 0;
            for (int i = 0; i < 576; i++)
                if (values[i]) last = i + 1;
            EXPECT_EQ(nz, last);
        }
    }
}

// Count1 budgets: three quadruples are coded in a region of 40 bits.
class Count1Budget : public testing::Test {
  protected:
    void SetUp() override {
        const int quads[3][4] = {{1, 0, -1, 0}, {0, 1, 1, 1}, {-1, 0, 0, 0}};
        for (auto& q : quads) {
            PutQuad(writer, 0, q);
            ends.push_back(int32_t(writer.BitCount()));
        }
        while (writer.BitCount() < 64) writer.Put(0, 1);
        LoadBits(s->bitReader, writer);
        for (int i = 0; i < 576; i++) values[i] = 99;
    }
    Layer3TestFrame s;
    BitWriter writer;
    std::vector<int32_t> ends; // bit position after each quadruple
    int16_t values[576];
};

TEST_F(Count1Budget, EndsAtZero) {
    int32_t nz = DecodeCount1(s->bitReader, 0, values, 100, ends[2]);
    EXPECT_EQ(BitPosition(s->bitReader), ends[2]);
    EXPECT_EQ(values[100], 1);
    EXPECT_EQ(values[102], -1);
    EXPECT_EQ(values[105], 1);
    EXPECT_EQ(values[108], -1);
    for (int i = 109; i < 576; i++) ASSERT_EQ(values[i], 0);
    EXPECT_EQ(nz, 109);
}

TEST_F(Count1Budget, PositiveBudgetAtTheEndIsSkipped) {
    // The region reaches line 576 after two quadruples; 17 bits are stuffing.
    int32_t budget = ends[2] + 17;
    int32_t nz = DecodeCount1(s->bitReader, 0, values, 568, budget);
    EXPECT_EQ(BitPosition(s->bitReader), budget);
    EXPECT_EQ(values[568], 1);
    EXPECT_EQ(values[575], 1);
    EXPECT_EQ(nz, 576);
}

TEST_F(Count1Budget, NegativeBudgetDropsTheLastQuadruple) {
    // The budget ends inside the third quadruple: it is read, then dropped,
    // and the reader goes back to the end of the budget.
    int32_t budget = ends[1] + 1;
    int32_t nz = DecodeCount1(s->bitReader, 0, values, 100, budget);
    EXPECT_EQ(BitPosition(s->bitReader), budget);
    EXPECT_EQ(values[100], 1);
    EXPECT_EQ(values[107], 1);
    for (int i = 108; i < 576; i++) ASSERT_EQ(values[i], 0);
    EXPECT_EQ(nz, 108);
}

TEST_F(Count1Budget, BudgetNegativeBeforeAnyQuadruple) {
    // The big values already overran: nothing is read, the last four big
    // values are zeroed and the reader moves back.
    MoveBits(s->bitReader, 20);
    int32_t nz = DecodeCount1(s->bitReader, 0, values, 100, -7);
    EXPECT_EQ(BitPosition(s->bitReader), 13);
    for (int i = 96; i < 576; i++) ASSERT_EQ(values[i], 0);
    EXPECT_EQ(values[95], 99);
    EXPECT_EQ(nz, 96);
}

// A granule-channel whose big_values claims more than 288 pairs stops at line
// 576; the count1 region is empty and the reader ends at the granule's end.
TEST(HuffmanGranule, BigValuesBoundedAt576) {
    Layer3TestFrame s;
    s.SetHeader(1, 0, 3);
    Layer3SideInfo& si = s->sideInfo;
    si.bigValues[0] = 511;
    si.part23Length[0] = 2000;
    si.tableSelect[0][0] = si.tableSelect[0][1] = si.tableSelect[0][2] = 1;
    si.region0Count[0] = 15;
    si.region1Count[0] = 7; // 15 + 7 + 2 = 24: beyond the band table
    std::vector<uint8_t> ones(600, 0xFF);
    LoadBits(s->bitReader, ones);
    for (int i = 0; i < 576; i++) s->layer3.quantized[1][i] = 77; // the other channel
    for (int i = 0; i < 576; i++) s->layer3.quantized[0][i] = 55;
    DecodeHuffmanGranule(s.context(), 0, 0);
    // Table 1's "1" is (0, 0) in one bit: 288 pairs take 288 bits, the count1
    // region is empty and the rest of the 2000 bits are passed over.
    EXPECT_EQ(BitPosition(s->bitReader), 2000);
    EXPECT_EQ(s->layer3.nonzeroCount[0], 0);
    for (int i = 0; i < 576; i++) ASSERT_EQ(s->layer3.quantized[0][i], 0);
    EXPECT_EQ(s->layer3.quantized[1][0], 77);
}

TEST(HuffmanGranule, SingleChannelGranule1StartsAfterGranule0) {
    Layer3TestFrame s;
    s.SetHeader(1, 0, 3);
    Layer3SideInfo& si = s->sideInfo;
    si.part23Length[0] = 37;
    si.part23Length[2] = 20;
    si.bigValues[2] = 1;
    si.tableSelect[2][0] = 1;
    si.region0Count[2] = 3;
    BitWriter w;
    w.Put(0, 32); // granule 0: 37 bits
    w.Put(0, 5);
    PutPair(w, 1, 1, -1);
    while (w.BitCount() < 37 + 20) w.Put(1, 1); // count1 "1": four zeros
    w.Put(0xFFFF, 16);
    LoadBits(s->bitReader, w);
    MoveBits(s->bitReader, 37);
    DecodeHuffmanGranule(s.context(), 1, 0);
    EXPECT_EQ(s->layer3.quantized[0][0], 1);
    EXPECT_EQ(s->layer3.quantized[0][1], -1);
    EXPECT_EQ(BitPosition(s->bitReader), 57);
    EXPECT_EQ(s->layer3.nonzeroCount[0], 2);
}

} // namespace
