// SPDX-License-Identifier: BSD-2-Clause
// The decode driver: finds, validates and parses the next frame, loads its
// payload and hands it to the layer decoder.
#pragma once

#include <cstdint>

struct AudioStream;

// 0 when a frame was decoded, -20 when the source ran dry, -14 when the frame
// found is refused.
int32_t DecodeNextFrame(AudioStream* stream);
// Skips the error check word, sets the output cursors and runs the layer
// decoder; returns its status (-20 when Layer III main data runs past the
// end of the input).
int32_t DecodeFramePayload(AudioStream* stream);

// The layer decoders.
int32_t DecodeLayerI(AudioStream* stream);
int32_t DecodeLayerII(AudioStream* stream);
