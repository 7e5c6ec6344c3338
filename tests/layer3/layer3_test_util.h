// SPDX-License-Identifier: BSD-2-Clause
// Helpers of the Layer III unit tests: a zero-filled stream record with its
// own bit reader and input buffer, bit loading, and codewords taken from the
// library's code-book descriptions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/decoder/bit_reader.h"
#include "audio/decoder/input_buffer.h"
#include "audio/interface/stream.h"
#include "tests/support/bit_writer.h"

// An AudioStream as creation leaves it (zero-filled), with a bit reader and an
// input buffer, and the Layer III tables built.
class TestStream {
  public:
    TestStream();
    ~TestStream();
    TestStream(const TestStream&) = delete;
    TestStream& operator=(const TestStream&) = delete;

    AudioStream* get() { return stream_.get(); }
    AudioStream* operator->() { return stream_.get(); }

    // MPEG-1 (id 1) or lower-rate (id 0) header fields used by the decoder.
    void SetHeader(int id, int samplingIndex, int mode, int modeExtension = 0);

  private:
    std::unique_ptr<AudioStream> stream_;
};

// Loads bytes into the reader as a payload and positions it at bit 0.
void LoadBits(BitReader* reader, const std::vector<uint8_t>& bytes);
inline void LoadBits(BitReader* reader, BitWriter& w) {
    w.PadToByte();
    LoadBits(reader, w.bytes());
}

struct Codeword {
    uint32_t code;
    int length;
};
// The codeword of (x, y) (magnitudes) in the pair code book of table_select.
Codeword PairCodeword(int tableSelect, int x, int y);
// The codeword of quadruple k = 8v + 4w + 2x + y in count1 table 0 (A) or 1 (B).
Codeword QuadCodeword(int table, int k);

// Writes (x, y) as the format does: codeword, then linbits and sign of x,
// then linbits and sign of y.
void PutPair(BitWriter& w, int tableSelect, int x, int y);
// Writes quadruple values (each -1, 0 or 1) with their sign bits.
void PutQuad(BitWriter& w, int table, const int q[4]);
