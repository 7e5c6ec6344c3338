// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/frame_check.h"

#include <algorithm>

namespace zavdecode {

using zavhost::MpegHeader;

namespace {

// Bits of the allocation field of each subband in Layer II, by allocation
// table, and the subbands the table has.
struct AllocationTable {
    int subbands;
    uint8_t bits[30];
};
constexpr AllocationTable kTableA = {
    27, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2}};
constexpr AllocationTable kTableB = {
    30, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2}};
constexpr AllocationTable kTableC = {8, {4, 4, 3, 3, 3, 3, 3, 3}};
constexpr AllocationTable kTableD = {12, {4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}};
constexpr AllocationTable kTableLowRates = {
    30, {4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}};

// The table by version, the bit rate of each channel and the sampling rate.
const AllocationTable& TableOf(const MpegHeader& h) {
    if (h.version != 1) return kTableLowRates;
    const int perChannel = h.bitRate / h.channels;
    if (perChannel > 48000) return perChannel >= 96000 && h.sampleRate != 48000 ? kTableB : kTableA;
    return h.sampleRate == 32000 ? kTableD : kTableC;
}

// Reads bits MSB first; past the end it sets a flag and gives zeros.
struct BitCursor {
    const uint8_t* data;
    size_t bits, at = 0;
    bool overrun = false;

    unsigned Take(int n) {
        unsigned v = 0;
        for (int i = 0; i < n; ++i, ++at) {
            if (at >= bits) {
                overrun = true;
                v <<= 1;
                continue;
            }
            v = v << 1 | ((data[at / 8] >> (7 - at % 8)) & 1);
        }
        return v;
    }
};

// The subbands below the joint-stereo bound carry one field a channel.
int Bound(const MpegHeader& h, int subbands) {
    if (h.mode != 1) return subbands;
    const int extension = int(h.word >> 4) & 3;
    return std::min(subbands, 4 * (extension + 1));
}

// Bits after the check word that it protects, or 0 if n bytes do not hold
// them all.
size_t ProtectedBits(const uint8_t* payload, size_t n, const MpegHeader& h) {
    if (h.layer == 3) {
        const size_t bits = size_t(h.sideInfoLength) * 8;
        return bits <= n * 8 ? bits : 0;
    }
    BitCursor c{payload, n * 8};
    const int channels = h.channels;
    if (h.layer == 1) {
        const int bound = Bound(h, 32);
        c.Take(4 * (channels * bound + (32 - bound)));
        return c.overrun ? 0 : c.at;
    }
    const AllocationTable& table = TableOf(h);
    const int bound = Bound(h, table.subbands);
    uint8_t allocated[2][32] = {};
    for (int sb = 0; sb < table.subbands; ++sb) {
        const int count = sb < bound ? channels : 1;
        for (int ch = 0; ch < count; ++ch) allocated[ch][sb] = c.Take(table.bits[sb]) != 0;
        if (count == 1 && channels == 2) allocated[1][sb] = allocated[0][sb];
    }
    for (int sb = 0; sb < table.subbands; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (allocated[ch][sb]) c.Take(2);
    return c.overrun ? 0 : c.at;
}

} // namespace

uint16_t CheckWordCrc(const uint8_t* data, size_t bits, uint16_t crc) {
    for (size_t i = 0; i < bits; ++i) {
        const bool bit = (data[i / 8] >> (7 - i % 8)) & 1;
        const bool top = (crc & 0x8000) != 0;
        crc = uint16_t(crc << 1);
        if (top != bit) crc ^= 0x8005;
    }
    return crc;
}

std::optional<bool> CheckWordMatches(const uint8_t* frame, size_t n, const MpegHeader& h) {
    if (!h.errorCheck || n < 6) return std::nullopt;
    const size_t bits = ProtectedBits(frame + 6, n - 6, h);
    if (bits == 0) return std::nullopt;
    uint16_t crc = CheckWordCrc(frame + 2, 16);
    crc = CheckWordCrc(frame + 6, bits, crc);
    return crc == uint16_t(frame[4] << 8 | frame[5]);
}

} // namespace zavdecode
