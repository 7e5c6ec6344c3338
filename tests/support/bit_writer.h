// SPDX-License-Identifier: BSD-2-Clause
// A small MPEG bitstream writer for test fixtures: bits most significant first,
// frame headers from their fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class BitWriter {
  public:
    // The low `bits` bits of value, MSB first; wider fields are zero-extended.
    void Put(uint32_t value, int bits);
    void PadToByte();
    size_t BitCount() const { return bitCount_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
    size_t bitCount_ = 0;
};

struct HeaderFields {
    int version = 3;    // 3 MPEG-1, 2 MPEG-2, 0 the 2.5 extension, 1 reserved
    int layerCode = 2;  // 3 Layer I, 2 Layer II, 1 Layer III
    int protection = 1; // 1: no error check word
    int bitRateIndex = 9;
    int samplingIndex = 0;
    int padding = 0;
    int privateBit = 0;
    int mode = 0;
    int modeExtension = 0;
    int copyright = 0;
    int original = 0;
    int emphasis = 0;
};

uint32_t HeaderWord(const HeaderFields& h);
void AppendHeader(std::vector<uint8_t>& out, const HeaderFields& h);
// Frame length in bytes for the fields (integer arithmetic of the format).
int FrameBytes(const HeaderFields& h);
// A whole frame: header, then payload bits padded with zero bytes to the frame length.
std::vector<uint8_t> MakeFrame(const HeaderFields& h, const std::vector<uint8_t>& payload = {});
