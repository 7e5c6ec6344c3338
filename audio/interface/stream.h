// SPDX-License-Identifier: BSD-2-Clause
// The record behind the opaque stream handle: the interface's state, and the
// decoder's record (audio/decoder/decoder.h) that it drives.
#pragma once

#include <cstdint>

#include "audio/decoder/decoder.h"
#include "audio/interface/zav.h"

enum : uint32_t { kStreamTag = 0x3276617Au }; // "zav2" read as a little-endian word

// Decoding lasts for the whole of a decode, and for every call into the host
// from any other function (host_calls.h), so that the host cannot destroy or
// reset the stream from inside a callback.
enum StreamState : int32_t { kStateReady = 2, kStateDecoding = 3, kStateDecoded = 4 };

// One decode: the decoder on the stream's frame record, with the user
// callback's end-of-decode notification or without (notification.h).
typedef int32_t (*DecodeFunction)(AudioStream* stream);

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
    ConversionState conversion;
    // Filled for the host: the frame driver writes the header's channel count
    // and rates as it parses, and the samples per channel after the frame;
    // the decoder itself reads none of it.
    AudioFrame frame;
    int32_t dynRangeCompression;
    int32_t soundSystem;

    // Its header hook, set at creation, is the user callback's header
    // notification (notification.h).
    Decoder decoder;

    DecodeFunction decode;
    AudioNotification notification;
    AudioUserCallback userCallback;

    int32_t sourceFormat; // format word of the source's first information answer
    int32_t decodedOnce;  // a decode has succeeded since creation

    // The block as it was before a rate conversion began: the conversion
    // writes its output over the block while it still reads input frames.
    int16_t conversionInput[ZAV_FRAME_CAPACITY];
};

// Resets the decoder (ResetDecoderState), then pre-reads one window from the
// source (the end of the input is not an error here).
void ResetDecoder(AudioStream* stream);
