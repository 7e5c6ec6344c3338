// SPDX-License-Identifier: BSD-2-Clause
// The record behind the opaque stream handle.
#pragma once

#include <cstdint>

#include "audio/decoder/bit_reader.h"
#include "audio/decoder/input_buffer.h"
#include "audio/decoder/synthesis_state.h"
#include "audio/interface/zav.h"

enum : uint32_t { kStreamTag = 0x3276617Au }; // "zav2" read as a little-endian word

// Decoding lasts for the whole of a decode, and for every call into the host
// from any other function (host_calls.h), so that the host cannot destroy or
// reset the stream from inside a callback.
enum StreamState : int32_t { kStateReady = 2, kStateDecoding = 3, kStateDecoded = 4 };

typedef int32_t (*DecodeFunction)(AudioStream* stream);

// Linear-interpolation rate conversion carried from block to block.
struct ConversionState {
    float sourceRate;
    float targetRate;
    float phase; // next output position in input frames, relative to the next block's first frame
    int16_t lastSample[2];
};

// Layer III decoder state beyond the side information.
struct Layer3State {
    int16_t quantized[2][576]; // Huffman-decoded values, bitstream order
    int32_t nonzeroCount[2];
    float spectrum[2][576];       // requantised values; short blocks in subband layout
    int32_t activeSubbands[2];    // written by requantisation, replaced by the filterbank's count
    int32_t previousCount[2];     // active-subband count of the previous granule
    float subbandSamples[2][576]; // 18 slots x 32 subbands, slot-major
#if ZAV_FIXED_POINT
    int16_t fixedSamples[2][576]; // the same slots rounded to Q14
#endif
};

struct AudioStream {
    uint32_t tag;
    int32_t state;
    int32_t selectedStream;
    int32_t connected;
    int32_t streamType;
    int32_t headerSampleRate;
    ConversionState conversion;
    AudioFrame frame;
    int32_t dynRangeCompression;
    int32_t soundSystem;

    LayerIState layer1;
    LayerIIState layer2;
    Layer3SideInfo sideInfo;
    Layer3State layer3;

    FrameHeader header;

    SynthesisState synthesis;
    float overlap[2][32][18];

    int32_t outputStride;
    int16_t* outputCursor[2];

    BitReader* bitReader;
    InputBuffer* input;

    DecodeFunction decode;
    AudioNotification notification;
    AudioUserCallback userCallback;

    int32_t sourceFormat; // format word of the source's first information answer
    int32_t decodedOnce;  // a decode has succeeded since creation
    // After a refused frame the next search starts no earlier than just after
    // its header (an offset from the window start), so that a refused header
    // lying beyond the usual resume point is not found again and again.
    int32_t hasRefusedHeader;
    int32_t refusedHeaderEnd;

    // The block as it was before a rate conversion began: the conversion
    // writes its output over the block while it still reads input frames.
    int16_t conversionInput[ZAV_FRAME_CAPACITY];
};

// Clears the synthesis and overlap state, the frame count and both buffers,
// then pre-reads one window from the source (the end of the input is not an
// error here).
void ResetDecoder(AudioStream* stream);
