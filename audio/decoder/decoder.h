// SPDX-License-Identifier: BSD-2-Clause
// The decoder's record: everything a stream's decoding carries from frame to
// frame. The stream record of the interface (audio/interface/stream.h) holds
// one beside its own state, and hands each decode the AudioFrame that the
// block and its description go to.
//
// The decode driver (frame_driver.h) works on it, and gives each layer
// decoder the parts that decoder works on (frame_context.h, layer3_state.h).
#pragma once

#include <cstdint>

#include "audio/decoder/bit_reader.h"
#include "audio/decoder/input_buffer.h"
#include "audio/decoder/synthesis/synthesis.h"
#include "audio/interface/zav.h"
#include "audio/layer3/layer3_state.h"

// Called by the decode driver once it has accepted and recorded a header,
// before the payload is loaded, with the owner given beside it: how the
// interface's header notification reaches the host without the decoder
// calling up into the interface.
struct HeaderHook {
    void (*call)(void* owner);
    void* owner;
};

struct Decoder {
    // The layer decoders' per-frame records. The host sees them through the
    // user callback's notification, at their addresses here.
    LayerIState layer1;
    LayerIIState layer2;
    Layer3SideInfo sideInfo;
    Layer3State layer3;

    FrameHeader header;
    int32_t headerSampleRate; // Hz, looked up for the last header parsed; 0 before the first

    SynthesisState synthesis;
    // Layer III: per channel and subband, the second half of the last transform.
    float overlap[2][32][18];

    SynthesisOutput output; // the current frame's

    BitReader* bitReader;
    InputBuffer* input;

    // After a refused frame the next search starts no earlier than just after
    // its header (an offset from the window start), so that a refused header
    // lying beyond the usual resume point is not found again and again.
    int32_t hasRefusedHeader;
    int32_t refusedHeaderEnd;

    HeaderHook headerAccepted; // none when call is null
};

// Allocates the bit reader and the input buffer of a zero-filled record and
// resets both. False when either could not be allocated;
// ReleaseDecoderBuffers then frees what was.
bool CreateDecoderBuffers(Decoder* decoder);
void ReleaseDecoderBuffers(Decoder* decoder);

// Zeroes the synthesis rings and their offsets (ClearSynthesisRings, which
// also forgets the blocks held at full width) and the Layer III overlap.
void ClearSynthesisState(Decoder* decoder);
// The decoder's part of a stream reset: ClearSynthesisState, the frame count
// 0 (the next decode synchronises afresh), both buffers reset. The header
// template stays locked.
void ResetDecoderState(Decoder* decoder);
