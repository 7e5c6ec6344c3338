// SPDX-License-Identifier: BSD-2-Clause
// Helpers of the Layer III unit tests: the records of one frame without a
// stream, bit loading, and codewords taken from the library's code-book
// descriptions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/decoder/bit_reader.h"
#include "audio/decoder/input_buffer.h"
#include "audio/layer3/layer3_state.h"
#include "tests/support/bit_writer.h"

// What the Layer III stages read and write, named as in the stream record.
struct Layer3Records {
    FrameHeader header;
    Layer3SideInfo sideInfo;
    Layer3State layer3;
    float overlap[2][32][18];
    BitReader* bitReader;
    InputBuffer* input;
};

// The records of one Layer III frame, zero-filled as stream creation leaves
// them, with a bit reader and an input buffer of their own, and the decoder
// tables built: the stages up to the hybrid filterbank run on its context
// without a stream.
class Layer3TestFrame {
  public:
    Layer3TestFrame();
    ~Layer3TestFrame();
    Layer3TestFrame(const Layer3TestFrame&) = delete;
    Layer3TestFrame& operator=(const Layer3TestFrame&) = delete;

    Layer3Records& records() { return *records_; }
    Layer3Records* operator->() { return records_.get(); }
    // The stages' context over the records: the channel count by the header's
    // mode, no input source and no synthesis output.
    Layer3Context context();

    // MPEG-1 (id 1) or lower-rate (id 0) header fields used by the decoder.
    void SetHeader(int id, int samplingIndex, int mode, int modeExtension = 0);

  private:
    std::unique_ptr<Layer3Records> records_;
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
