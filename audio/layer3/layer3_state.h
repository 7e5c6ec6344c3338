// SPDX-License-Identifier: BSD-2-Clause
// The Layer III decoder's state beyond the side information, and the context
// its stages work on: one frame's header, bits and records, and where its PCM
// goes.
#pragma once

#include <cstdint>

#include "audio/decoder/bit_reader.h"
#include "audio/decoder/input_buffer.h"
#include "audio/decoder/synthesis/synthesis.h"
#include "audio/interface/zav.h"

// Per channel, rewritten every granule except previousCount.
struct Layer3State {
    int16_t quantized[2][576]; // Huffman-decoded values, bitstream order
    int32_t nonzeroCount[2];
    float spectrum[2][576];       // requantised values; short blocks in subband layout
    int32_t activeSubbands[2];    // written by requantisation, replaced by the filterbank's count
    int32_t previousCount[2];     // active-subband count of the previous granule
    float subbandSamples[2][576]; // 18 slots x 32 subbands, slot-major
};

// Everything the stages of one frame read and write. The frame driver makes
// it from the decoder's record; a test can make it from records of its own.
struct Layer3Context {
    const FrameHeader* header;
    int32_t channels;         // 1 or 2, by the header's mode
    BitReader* reader;        // the side information, then the frame's main data
    InputBuffer* input;       // the bytes the main data is gathered from, with their history
    Layer3SideInfo* sideInfo; // the host sees it through the notification
    Layer3State* state;
    float (*overlap)[32][18]; // per channel and subband, the second half of the last transform
    SynthesisOutput* output;
};
