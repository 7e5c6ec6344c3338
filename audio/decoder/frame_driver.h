// SPDX-License-Identifier: BSD-2-Clause
// The decode driver: finds, validates and parses the next frame, loads its
// payload and hands it to the layer decoder. It is the one part of the
// decoder that sees the stream record: it gives each layer decoder the
// records that decoder works on (frame_context.h, layer3_state.h), fills the
// stream's AudioFrame for the host and announces each header through the
// stream's header hook.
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
// decoder for the stream's header; returns its status (-20 when Layer III
// main data runs past the end of the input).
int32_t DecodeFramePayload(AudioStream* stream);
