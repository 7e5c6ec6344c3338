// SPDX-License-Identifier: BSD-2-Clause
#include "audio/decoder/decoder.h"

#include <cstring>

bool CreateDecoderBuffers(Decoder* decoder) {
    decoder->bitReader = CreateBitReader();
    decoder->input = CreateInputBuffer();
    if (!decoder->bitReader || !decoder->input) return false;
    ResetBitReader(decoder->bitReader);
    ResetInputBuffer(decoder->input);
    return true;
}

// Both release calls accept null, so this also works after CreateDecoderBuffers got only one of
// the two, and the nulled pointers let it run twice.
void ReleaseDecoderBuffers(Decoder* decoder) {
    ReleaseBitReader(decoder->bitReader);
    ReleaseInputBuffer(decoder->input);
    decoder->bitReader = nullptr;
    decoder->input = nullptr;
}

void ClearSynthesisState(Decoder* decoder) {
    ClearSynthesisRings(&decoder->synthesis);
    std::memset(decoder->overlap, 0, sizeof decoder->overlap);
}

void ResetDecoderState(Decoder* decoder) {
    ClearSynthesisState(decoder);
    // At 0, DecodeFrame scans with SkipToSync instead of seeking from history offset[0], which
    // ResetInputBuffer zeroes below.
    decoder->header.frameCount = 0;
    ResetBitReader(decoder->bitReader);
    ResetInputBuffer(decoder->input);
}
