// SPDX-License-Identifier: BSD-2-Clause
#include "tests/layer3/layer3_test_util.h"

#include <cstdlib>
#include <cstring>

#include "audio/layer3/huffman_tables.h"
#include "audio/layer3/layer3.h"

// Builds the zeroed records of one frame and encodes the bits that Layer III stages read from
// them. The constructor builds the decoder tables before any stage runs, and the destructor gives
// back the reader and input buffer, which the records hold as plain pointers. Test data goes
// through PutPair and PutQuad into a writer, and LoadBits moves the result into the reader. Both
// writers look codewords up in the code-book descriptions.
Layer3TestFrame::Layer3TestFrame() : records_(new Layer3Records()) {
    BuildHuffmanTables();
    InitLayer3Tables();
    records_->bitReader = CreateBitReader();
    records_->input = CreateInputBuffer();
}

Layer3TestFrame::~Layer3TestFrame() {
    ReleaseBitReader(records_->bitReader);
    ReleaseInputBuffer(records_->input);
}

Layer3Context Layer3TestFrame::context() {
    Layer3Records& r = *records_;
    return Layer3Context{&r.header,   r.header.mode == 3 ? 1 : 2,
                         r.bitReader, r.input,
                         &r.sideInfo, &r.layer3,
                         r.overlap,   nullptr};
}

void Layer3TestFrame::SetHeader(int id, int samplingIndex, int mode, int modeExtension) {
    FrameHeader& h = records_->header;
    h.id = uint8_t(id);
    h.version = id ? 3 : 2;
    h.layerCode = 1;
    h.samplingIndex = uint8_t(samplingIndex);
    h.mode = uint8_t(mode);
    h.modeExtension = uint8_t(modeExtension);
}

void LoadBits(BitReader* reader, const std::vector<uint8_t>& bytes) {
    // Clears the whole buffer first, so no bits of an earlier load remain behind a shorter
    // payload. The bytes must fit in kBitReaderBytes.
    std::memset(reader->begin, 0, kBitReaderBytes);
    std::memcpy(BitReaderBytes(reader), bytes.data(), bytes.size());
    StartPayload(reader, int32_t(bytes.size()));
    FinishPayload(reader, int32_t(bytes.size()));
}

Codeword PairCodeword(int tableSelect, int x, int y) {
    const uint16_t* d = PairCodeDescriptions[tableSelect];
    int dimension = d[0] >> 8, m = d[0] & 255;
    // A cell packs code times m plus length minus 1: with m 16, cell 37 is code 2, length 6.
    uint16_t cell = d[1 + x * dimension + y];
    return {uint32_t(cell / m), cell % m + 1};
}

Codeword QuadCodeword(int table, int k) {
    const uint8_t* d = Count1Descriptions[table];
    int m = d[0];
    return {uint32_t(d[1 + k] / m), d[1 + k] % m + 1};
}

void PutPair(BitWriter& w, int tableSelect, int x, int y) {
    const int linbits = HuffmanLinbits[tableSelect];
    int ax = std::abs(x), ay = std::abs(y);
    // With linbits, 15 is an escape: magnitude 20 is coded as 15, followed by 5 in linbits bits.
    int cx = linbits && ax >= 15 ? 15 : ax;
    int cy = linbits && ay >= 15 ? 15 : ay;
    Codeword c = PairCodeword(tableSelect, cx, cy);
    w.Put(c.code, c.length);
    if (linbits && cx == 15) w.Put(uint32_t(ax - 15), linbits);
    if (ax) w.Put(x < 0, 1);
    if (linbits && cy == 15) w.Put(uint32_t(ay - 15), linbits);
    if (ay) w.Put(y < 0, 1);
}

void PutQuad(BitWriter& w, int table, const int q[4]) {
    int k = 8 * std::abs(q[0]) + 4 * std::abs(q[1]) + 2 * std::abs(q[2]) + std::abs(q[3]);
    Codeword c = QuadCodeword(table, k);
    w.Put(c.code, c.length);
    for (int j = 0; j < 4; j++)
        if (q[j]) w.Put(q[j] < 0, 1);
}
