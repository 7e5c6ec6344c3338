// SPDX-License-Identifier: BSD-2-Clause
#include "tests/support/bit_writer.h"

// Builds synthetic MPEG audio frames: Put appends bit fields to a growing byte vector, the header
// functions turn a HeaderFields into header bytes and a frame length, and MakeFrame joins header
// and payload. Header values are neither masked nor range checked, so callers must keep each
// within its bit width and within the rate tables.
void BitWriter::Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; i--) {
        if (bitCount_ % 8 == 0) bytes_.push_back(0);
        // Fields wider than the value are zero-extended.
        if (i < 32 && (value >> i & 1)) bytes_.back() |= uint8_t(0x80 >> (bitCount_ % 8));
        bitCount_++;
    }
}

void BitWriter::PadToByte() {
    while (bitCount_ % 8) Put(0, 1);
}

uint32_t HeaderWord(const HeaderFields& h) {
    // The defaults give 0xFFFD9000: sync bits, then version 3, layer code 2, protection 1 and bit
    // rate index 9.
    return 0xFFE00000u | uint32_t(h.version) << 19 | uint32_t(h.layerCode) << 17 |
           uint32_t(h.protection) << 16 | uint32_t(h.bitRateIndex) << 12 |
           uint32_t(h.samplingIndex) << 10 | uint32_t(h.padding) << 9 |
           uint32_t(h.privateBit) << 8 | uint32_t(h.mode) << 6 | uint32_t(h.modeExtension) << 4 |
           uint32_t(h.copyright) << 3 | uint32_t(h.original) << 2 | uint32_t(h.emphasis);
}

void AppendHeader(std::vector<uint8_t>& out, const HeaderFields& h) {
    uint32_t w = HeaderWord(h);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(w >> shift));
}

int FrameBytes(const HeaderFields& h) {
    static const int kMpeg1[3][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
    static const int kLow[2][15] = {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    // Version 1 must not get here: its row is zero and the rate is a divisor below.
    static const int kRates[4][3] = {
        {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    int layer = 4 - h.layerCode;
    int kbps = h.version == 3 ? kMpeg1[layer - 1][h.bitRateIndex]
                              : kLow[layer == 1 ? 0 : 1][h.bitRateIndex];
    int rate = kRates[h.version][h.samplingIndex];
    int bitRate = kbps * 1000;
    if (layer == 1) return (12 * bitRate / rate + h.padding) * 4;
    if (layer == 2 || h.version == 3) return 144 * bitRate / rate + h.padding;
    return 72 * bitRate / rate + h.padding;
}

std::vector<uint8_t> MakeFrame(const HeaderFields& h, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> frame;
    AppendHeader(frame, h);
    frame.insert(frame.end(), payload.begin(), payload.end());
    // This also cuts a payload that is too long, so the frame has exactly the length its header
    // implies.
    frame.resize(size_t(FrameBytes(h)), 0);
    return frame;
}
