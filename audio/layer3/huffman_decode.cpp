// SPDX-License-Identifier: BSD-2-Clause
// Table-driven Huffman decoding: one or two lookups per pair or quadruple,
// straight on the bit reader's words.
#include "audio/decoder/bit_reader.h"
#include "audio/interface/stream.h"
#include "audio/layer3/band_tables.h"
#include "audio/layer3/huffman.h"
#include "audio/layer3/huffman_tables.h"

namespace {

constexpr int32_t kLines = 576;

// Consumes n (0..32) bits: the bit index stays within 0..31.
inline void ConsumeBits(BitReader* r, int n) {
    r->bitIndex -= n;
    if (r->bitIndex < 0) {
        r->cursor++;
        r->bitIndex += 32;
    }
}

// Reads a linbits field and the sign after it: 15 + field, signed.
inline int EscapedValue(BitReader* r, int linbits) {
    uint32_t bits = GetBitsMasked(r, linbits + 1);
    int value = 15 + int(bits >> 1);
    return (bits & 1) ? -value : value;
}

} // namespace

void DecodeBigValues(BitReader* reader, int tableSelect, int16_t* values, int32_t count) {
    if (count <= 0) return;
    int32_t pairs = (count + 1) / 2;
    tableSelect &= 31;
    if (tableSelect == 0) {
        for (int32_t i = 0; i < 2 * pairs; i++) values[i] = 0;
        return;
    }
    const uint16_t* table = HuffmanPairTables[tableSelect];
    const int linbits = kHuffmanLinbits[tableSelect];
    const int n1 = table[0];
    for (int32_t i = 0; i < pairs; i++) {
        uint16_t e = table[2 + PeekBits(reader, n1)];
        if (e != kHuffmanInvalid && EntryBits(e) == 0) {
            ConsumeBits(reader, n1);
            const uint16_t* sub = table + (1 << n1) + 2 + 2 * (e >> 4);
            e = sub[2 + PeekBits(reader, sub[0])];
        }
        ConsumeBits(reader, EntryBits(e));
        if (e == kHuffmanInvalid) continue;
        int x = PairX(e);
        int y = PairY(e);
        if (x == kHuffmanEscape) {
            x = EscapedValue(reader, linbits);
            if (y == kHuffmanEscape) {
                y = EscapedValue(reader, linbits);
            } else if (y != 0 && GetBitsMasked(reader, 1)) {
                y = -y;
            }
        } else if (y == kHuffmanEscape) {
            y = EscapedValue(reader, linbits);
        }
        values[2 * i] = int16_t(x);
        values[2 * i + 1] = int16_t(y);
    }
}

int32_t DecodeCount1(BitReader* reader, int count1TableSelect, int16_t* values, int32_t start,
                     int32_t budget) {
    const uint16_t* table = HuffmanQuadTables[count1TableSelect & 1];
    const int n = table[0];
    int32_t a = start;
    while (a < kLines && budget > 0) {
        uint16_t e = table[2 + PeekBits(reader, n)];
        budget -= EntryBits(e);
        ConsumeBits(reader, EntryBits(e));
        if (e == kHuffmanInvalid) break;
        int16_t quad[4] = {int16_t(int16_t(e) >> 10), int16_t(int16_t(e << 6) >> 14),
                           int16_t(int16_t(e << 8) >> 14), int16_t(int16_t(e << 10) >> 14)};
        for (int j = 0; j < 4; j++)
            if (a + j < kLines) values[a + j] = quad[j];
        a += 4;
    }
    // Realign on the end of the granule-channel's bits, whatever was read.
    if (budget != 0) MoveBits(reader, budget);
    if (budget < 0) a = a - 4 < 0 ? 0 : a - 4;
    for (int32_t i = a; i < kLines; i++) values[i] = 0;
    if (a > kLines) a = kLines;
    while (a > 0 && values[a - 1] == 0) a--;
    return a;
}

void DecodeHuffmanGranule(AudioStream* stream, int granule, int channel) {
    const Layer3SideInfo& si = stream->sideInfo;
    const FrameHeader& h = stream->header;
    const int channels = h.mode == 3 ? 1 : 2;
    const int gc = 2 * granule + channel;
    int16_t* values = stream->layer3.quantized[channel];

    // big_values above 288 would run past the 576 lines: bounded there.
    int32_t bv = 2 * si.bigValues[gc];
    if (bv > kLines) bv = kLines;
    if (bv < 0) bv = 0;

    int32_t start = 0; // part2_3 bits of the granule-channels before this one
    for (int g = 0; g <= granule; g++)
        for (int c = 0; c < channels; c++)
            if (2 * g + c < gc) start += si.part23Length[2 * g + c];

    int32_t r1, r2;
    if (si.windowSwitchingFlag[gc] == 1 && si.blockType[gc] != 0) {
        r1 = (h.id == 1 || si.blockType[gc] == 2) ? 36 : 54;
        r2 = bv;
    } else {
        // A region end beyond the band table (damaged counts) is the last line.
        const int16_t* bands = LongBands(h);
        int i1 = si.region0Count[gc] + 1;
        int i2 = si.region0Count[gc] + si.region1Count[gc] + 2;
        r1 = (i1 >= 0 && i1 <= 22) ? bands[i1] : kLines;
        r2 = (i2 >= 0 && i2 <= 22) ? bands[i2] : kLines;
    }
    if (r1 > bv) r1 = bv;
    if (r2 > bv) r2 = bv;
    if (r2 < r1) r2 = r1;

    BitReader* reader = stream->bitReader;
    DecodeBigValues(reader, si.tableSelect[gc][0], values, r1);
    DecodeBigValues(reader, si.tableSelect[gc][1], values + r1, r2 - r1);
    DecodeBigValues(reader, si.tableSelect[gc][2], values + r2, bv - r2);

    int32_t budget = start + si.part23Length[gc] - BitPosition(reader);
    stream->layer3.nonzeroCount[channel] =
        DecodeCount1(reader, si.count1TableSelect[gc], values, bv, budget);
}
