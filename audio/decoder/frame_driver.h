// SPDX-License-Identifier: BSD-2-Clause
// The decode driver: finds, validates and parses the next frame, loads its
// payload and hands it to the layer decoder.
//
// Nothing here throws, nor does any layer decoder: the end of the input (the
// input buffer's exhausted mark, input_buffer.h) and a refused frame are
// results. Only the host can throw through them, from the source's read slot
// that a refill calls or from the user callback that the header notification
// calls; the exported function's guard catches that (interface/export_call.h),
// and nothing on the way holds anything to release.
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
