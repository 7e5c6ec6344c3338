// SPDX-License-Identifier: BSD-2-Clause
// The record behind the opaque stream handle.
#pragma once

#include <cstdint>

#include "audio/decoder/bit_reader.h"
#include "audio/decoder/input_buffer.h"
#include "audio/decoder/synthesis/synthesis.h"
#include "audio/interface/zav.h"
#include "audio/layer3/layer3_state.h"

enum : uint32_t { kStreamTag = 0x3276617Au }; // "zav2" read as a little-endian word

// Decoding lasts for the whole of a decode, and for every call into the host
// from any other function (host_calls.h), so that the host cannot destroy or
// reset the stream from inside a callback.
enum StreamState : int32_t { kStateReady = 2, kStateDecoding = 3, kStateDecoded = 4 };

typedef int32_t (*DecodeFunction)(AudioStream* stream);
// Called by the frame driver once it has accepted and recorded a header,
// before the payload is loaded.
typedef void (*HeaderHook)(AudioStream* stream);

// Linear-interpolation rate conversion carried from block to block.
struct ConversionState {
    float sourceRate;
    float targetRate;
    float phase; // next output position in input frames, relative to the next block's first frame
    int16_t lastSample[2];
};

struct AudioStream {
    uint32_t tag;
    int32_t state;
    int32_t selectedStream;
    int32_t connected;
    int32_t streamType;
    int32_t headerSampleRate;
    ConversionState conversion;
    // Filled for the host: the frame driver writes the header's channel count
    // and rates as it parses, and the samples per channel after the frame;
    // the decoder itself reads none of it.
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

    SynthesisOutput output; // the current frame's

    BitReader* bitReader;
    InputBuffer* input;

    DecodeFunction decode;
    HeaderHook headerAccepted; // set by the interface: the header notification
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
