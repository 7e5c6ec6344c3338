// SPDX-License-Identifier: BSD-2-Clause
// Layer II: table selection, bit allocation, scale factor selection, scale
// factors and 12 groups of three blocks of subband samples per channel.
#pragma once

#include <cstdint>

#include "audio/decoder/frame_context.h"

// Decodes the frame's payload into state and through the synthesis; returns 0.
int32_t DecodeLayerII(const FrameContext& frame, LayerIIState* state);
