// SPDX-License-Identifier: BSD-2-Clause
// Expands the compact code-book descriptions into two-level lookup tables
// whose entries carry the sign bits that follow each codeword, so that one or
// two reads give a signed pair (or quadruple) and its total bit count.
#include <cstring>
#include <mutex>

#include "audio/layer3/huffman_tables.h"
#include "audio/layer3/layer3.h"

namespace {

enum { kMaxFirstLevelBits = 10 };

uint16_t g_area[kHuffmanAreaEntries];
const uint16_t* g_pairTables[32];
const uint16_t* g_quadTables[2];
HuffmanTableUsage g_usage;

// One codeword of a pair code book with the sign bits folded in behind it.
struct PairCode {
    int x, y;
    int length; // codeword length
    uint32_t code;
    int signs;    // sign bits that follow the codeword directly (0..2)
    bool xEscape; // x = 15 in a table with linbits
    bool yEscape;
};

PairCode DescribePair(const uint16_t* description, int index, bool hasLinbits) {
    int dimension = description[0] >> 8;
    int m = description[0] & 255;
    uint16_t cell = description[1 + index];
    PairCode p;
    p.x = index / dimension;
    p.y = index % dimension;
    p.length = cell % m + 1;
    p.code = cell / m;
    p.xEscape = hasLinbits && p.x == 15;
    p.yEscape = hasLinbits && p.y == 15;
    // A sign directly follows the codeword unless a linbits field comes first.
    p.signs = 0;
    if (p.x != 0 && !p.xEscape) p.signs++;
    if (p.y != 0 && !p.yEscape && !p.xEscape) p.signs++;
    return p;
}

uint16_t PairValueEntry(const PairCode& p, uint32_t pattern, int bits) {
    bool ySigned = p.y != 0 && !p.yEscape && !p.xEscape;
    bool xSigned = p.x != 0 && !p.xEscape;
    int x = p.x, y = p.y;
    if (p.xEscape) {
        x = kHuffmanEscape;
    } else if (xSigned && ((pattern >> (ySigned ? 1 : 0)) & 1)) {
        x = -x;
    }
    if (p.yEscape) {
        y = kHuffmanEscape;
    } else if (ySigned && (pattern & 1)) {
        y = -y;
    }
    return uint16_t((x & 63) << 10 | (y & 63) << 4 | bits);
}

// Builds one pair table at `out`; returns the number of entries used.
int BuildPairTable(uint16_t* out, const uint16_t* description, bool hasLinbits) {
    int dimension = description[0] >> 8;
    int m = description[0] & 255;
    if (m == 0) { // table 0: no codewords
        std::memset(out, 0, 4 * sizeof(uint16_t));
        return 4;
    }
    int cells = dimension * dimension;

    int n1 = 0;
    for (int i = 0; i < cells; i++) {
        PairCode p = DescribePair(description, i, hasLinbits);
        if (p.length + p.signs > n1) n1 = p.length + p.signs;
    }
    if (n1 > kMaxFirstLevelBits) n1 = kMaxFirstLevelBits;
    const int firstSize = 1 << n1;

    // Pass 2: the widest overhang below each first-level slot sizes its sub-table.
    int width[1 << kMaxFirstLevelBits] = {};
    for (int i = 0; i < cells; i++) {
        PairCode p = DescribePair(description, i, hasLinbits);
        int u = p.length + p.signs - n1;
        if (u <= 0) continue;
        for (uint32_t pattern = 0; pattern < (1u << p.signs); pattern++) {
            uint32_t slot = ((p.code << p.signs) + pattern) >> u;
            if (u > width[slot]) width[slot] = u;
        }
    }
    out[0] = uint16_t(n1);
    out[1] = 0;
    uint16_t* first = out + 2;
    int subStart[1 << kMaxFirstLevelBits] = {};
    int next = 2 + firstSize;
    for (int slot = 0; slot < firstSize; slot++) {
        if (width[slot] == 0) {
            first[slot] = kHuffmanInvalid;
            continue;
        }
        int t = width[slot];
        subStart[slot] = next;
        out[next] = uint16_t(t);
        out[next + 1] = 0;
        for (int k = 0; k < (1 << t); k++) out[next + 2 + k] = kHuffmanInvalid;
        first[slot] = uint16_t(((next - firstSize - 2) / 2) << 4);
        next += (1 << t) + 2;
    }

    // Pass 3: the value entries, replicated over the bits that follow them.
    for (int i = 0; i < cells; i++) {
        PairCode p = DescribePair(description, i, hasLinbits);
        int total = p.length + p.signs;
        int u = total - n1;
        for (uint32_t pattern = 0; pattern < (1u << p.signs); pattern++) {
            uint32_t w = (p.code << p.signs) + pattern;
            if (u <= 0) {
                uint16_t e = PairValueEntry(p, pattern, total);
                for (uint32_t k = 0; k < (1u << -u); k++) first[(w << -u) + k] = e;
            } else {
                uint32_t slot = w >> u;
                int t = width[slot];
                uint16_t* sub = out + subStart[slot] + 2;
                uint16_t e = PairValueEntry(p, pattern, u);
                uint32_t start = (w & ((1u << u) - 1)) << (t - u);
                for (uint32_t k = 0; k < (1u << (t - u)); k++) sub[start + k] = e;
            }
        }
    }
    return next;
}

// Builds one count1 table at `out`; returns the number of entries used.
int BuildQuadTable(uint16_t* out, const uint8_t* description) {
    int m = description[0];
    struct Quad {
        int value[4]; // v, w, x, y
        int length, signs;
        uint32_t code;
    } quads[16];
    int n = 0;
    for (int k = 0; k < 16; k++) {
        Quad& q = quads[k];
        q.value[0] = (k >> 3) & 1;
        q.value[1] = (k >> 2) & 1;
        q.value[2] = (k >> 1) & 1;
        q.value[3] = k & 1;
        q.length = description[1 + k] % m + 1;
        q.code = description[1 + k] / m;
        q.signs = q.value[0] + q.value[1] + q.value[2] + q.value[3];
        if (q.length + q.signs > n) n = q.length + q.signs;
    }
    out[0] = uint16_t(n);
    out[1] = 0;
    uint16_t* entries = out + 2;
    for (int i = 0; i < (1 << n); i++) entries[i] = kHuffmanInvalid;
    for (const Quad& q : quads) {
        int total = q.length + q.signs;
        for (uint32_t pattern = 0; pattern < (1u << q.signs); pattern++) {
            // Sign bits in stream order: v's first, y's last.
            int signed_[4];
            int bit = q.signs - 1;
            for (int j = 0; j < 4; j++) {
                signed_[j] = q.value[j];
                if (q.value[j] && ((pattern >> bit--) & 1)) signed_[j] = -1;
            }
            uint16_t e = uint16_t((signed_[0] & 63) << 10 | (signed_[1] & 3) << 8 |
                                  (signed_[2] & 3) << 6 | (signed_[3] & 3) << 4 | total);
            uint32_t start = ((q.code << q.signs) + pattern) << (n - total);
            for (uint32_t k = 0; k < (1u << (n - total)); k++) entries[start + k] = e;
        }
    }
    return (1 << n) + 2;
}

void BuildAll() {
    int used = 0;
    const uint16_t* lastDescription = nullptr;
    bool lastLinbits = false;
    const uint16_t* lastTable = nullptr;
    for (int ts = 0; ts < 32; ts++) {
        const uint16_t* description = PairCodeDescriptions[ts];
        bool hasLinbits = HuffmanLinbits[ts] != 0;
        if (description &&
            (description != lastDescription || hasLinbits != lastLinbits || !lastTable)) {
            uint16_t* table = g_area + used;
            used += BuildPairTable(table, description, hasLinbits);
            lastTable = table;
            lastDescription = description;
            lastLinbits = hasLinbits;
        }
        // A table_select without a code book (4, 14) takes the table built last.
        g_pairTables[ts] = lastTable;
    }
    g_usage.pairEntries = used;
    for (int t = 0; t < 2; t++) {
        uint16_t* table = g_area + used;
        g_usage.quadEntries[t] = BuildQuadTable(table, Count1Descriptions[t]);
        used += g_usage.quadEntries[t];
        g_quadTables[t] = table;
    }
}

} // namespace

const uint16_t* const (&HuffmanPairTables)[32] = g_pairTables;
const uint16_t* const (&HuffmanQuadTables)[2] = g_quadTables;

void BuildHuffmanTables() {
    static std::once_flag built;
    std::call_once(built, BuildAll);
}

HuffmanTableUsage GetHuffmanTableUsage() {
    return g_usage;
}
