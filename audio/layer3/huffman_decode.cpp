// SPDX-License-Identifier: BSD-2-Clause
// Table-driven Huffman decoding: one or two lookups per pair or quadruple,
// straight on the bit reader's words.
#include "audio/decoder/bit_reader.h"
#include "audio/layer3/band_tables.h"
#include "audio/layer3/huffman.h"
#include "audio/layer3/huffman_tables.h"

namespace {

constexpr int32_t kLines = 576;

// A linbits field and the sign after it: 15 + field, signed.
inline int EscapedValue(BitCache& c, int linbits) {
    uint32_t bits = ReadCached(c, linbits + 1);
    int value = 15 + int(bits >> 1);
    return (bits & 1) ? -value : value;
}

// The pairs of one region. Each pair starts with at least 11 bits in the
// cache, enough for the first-level lookup (at most 10 bits). The refill
// right after that lookup's peek is off the path from one lookup to the next,
// since the peek has its bits already; it leaves at least 32 bits, enough for
// a sub-table's further 11 and for the longest codeword with its signs (21
// bits), after which at least 11 remain. Linbits fields refill as they need,
// and a pair with escapes tops the cache up again. Tables without linbits
// have no escapes, so their loop tests for none.
template <bool kEscapes>
void DecodePairs(BitCache& c, const uint16_t* table, int linbits, int16_t* values, int32_t pairs) {
    const int n1 = table[0];
    const uint16_t* first = table + 2;
    const uint16_t* subTables = table + (1 << n1) + 2;
    RefillBitCache(c);
    for (int32_t i = 0; i < pairs; i++) {
        uint16_t e = first[PeekCached(c, n1)];
        RefillBitCache(c);
        if (EntryBits(e) == 0) { // a pointer: the codeword goes on in a sub-table
            SkipCached(c, n1);
            const uint16_t* sub = subTables + 2 * (e >> 4);
            e = sub[2 + PeekCached(c, sub[0])];
        }
        SkipCached(c, EntryBits(e));
        if (e == kHuffmanInvalid) continue;
        int x = PairX(e);
        int y = PairY(e);
        if (kEscapes && (x == kHuffmanEscape || y == kHuffmanEscape)) {
            if (x == kHuffmanEscape) {
                x = EscapedValue(c, linbits);
                if (y == kHuffmanEscape) {
                    y = EscapedValue(c, linbits);
                } else if (y != 0 && ReadCached(c, 1)) {
                    y = -y;
                }
            } else {
                y = EscapedValue(c, linbits);
            }
            RefillBitCache(c);
        }
        values[2 * i] = int16_t(x);
        values[2 * i + 1] = int16_t(y);
    }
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
    const int linbits = HuffmanLinbits[tableSelect];
    BitCache c = OpenBitCache(reader);
    if (linbits)
        DecodePairs<true>(c, table, linbits, values, pairs);
    else
        DecodePairs<false>(c, table, 0, values, pairs);
    CloseBitCache(reader, c);
}

int32_t DecodeCount1(BitReader* reader, int count1TableSelect, int16_t* values, int32_t start,
                     int32_t budget) {
    const uint16_t* table = HuffmanQuadTables[count1TableSelect & 1];
    const int n = table[0];
    int32_t a = start;
    // As for the pairs: at least 22 bits before each lookup (at most 10 bits
    // with the signs), the refill after its peek.
    BitCache c = OpenBitCache(reader);
    RefillBitCache(c);
    while (a < kLines && budget > 0) {
        uint16_t e = table[2 + PeekCached(c, n)];
        RefillBitCache(c);
        budget -= EntryBits(e);
        SkipCached(c, EntryBits(e));
        if (e == kHuffmanInvalid) break;
        int16_t quad[4] = {int16_t(int16_t(e) >> 10), int16_t(int16_t(e << 6) >> 14),
                           int16_t(int16_t(e << 8) >> 14), int16_t(int16_t(e << 10) >> 14)};
        if (a <= kLines - 4) {
            for (int j = 0; j < 4; j++) values[a + j] = quad[j];
        } else {
            for (int j = 0; a + j < kLines; j++) values[a + j] = quad[j];
        }
        a += 4;
    }
    CloseBitCache(reader, c);
    // Realign on the end of the granule-channel's bits, whatever was read.
    if (budget != 0) MoveBits(reader, budget);
    if (budget < 0) a = a - 4 < 0 ? 0 : a - 4;
    for (int32_t i = a; i < kLines; i++) values[i] = 0;
    if (a > kLines) a = kLines;
    while (a > 0 && values[a - 1] == 0) a--;
    return a;
}

void DecodeHuffmanGranule(const Layer3Context& frame, int granule, int channel) {
    const Layer3SideInfo& si = *frame.sideInfo;
    const FrameHeader& h = *frame.header;
    const int channels = frame.channels;
    const int gc = 2 * granule + channel;
    int16_t* values = frame.state->quantized[channel];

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

    BitReader* reader = frame.reader;
    DecodeBigValues(reader, si.tableSelect[gc][0], values, r1);
    DecodeBigValues(reader, si.tableSelect[gc][1], values + r1, r2 - r1);
    DecodeBigValues(reader, si.tableSelect[gc][2], values + r2, bv - r2);

    int32_t budget = start + si.part23Length[gc] - BitPosition(reader);
    frame.state->nonzeroCount[channel] =
        DecodeCount1(reader, si.count1TableSelect[gc], values, bv, budget);
}
