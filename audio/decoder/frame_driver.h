// SPDX-License-Identifier: BSD-2-Clause
// The decode driver: finds, validates and parses the next frame, loads its
// payload and hands it to the layer decoder. It works on the decoder's
// record (decoder.h), gives each layer decoder the parts that decoder works
// on (frame_context.h, layer3_state.h), fills the AudioFrame it is handed
// for the host and announces each header through the decoder's header hook.
//
// Nothing here throws, nor does any layer decoder: the end of the input (the
// input buffer's exhausted mark, input_buffer.h) and a refused frame are
// results. Only the host can throw through them, from the source's read slot
// that a refill calls or from the user callback that the header notification
// calls; the exported function's guard catches that (interface/export_call.h),
// and nothing on the way holds anything to release.
#pragma once

#include <cstdint>

#include "audio/decoder/decoder.h"

// Decodes the next frame into frame: its channel count and rates as the
// header is parsed, then its samples and their count. 0 when a frame was
// decoded, -20 when the source ran dry, -14 when the frame found is refused.
int32_t DecodeNextFrame(Decoder* decoder, AudioFrame* frame);
// Skips the error check word, sets the output cursors and runs the layer
// decoder for the decoder's header; returns its status (-20 when Layer III
// main data runs past the end of the input).
int32_t DecodeFramePayload(Decoder* decoder, AudioFrame* frame);
