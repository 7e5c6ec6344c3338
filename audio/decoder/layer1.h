// SPDX-License-Identifier: BSD-2-Clause
// Layer I: bit allocation, scale factors and 12 blocks of 32 subband samples
// per channel.
#pragma once

#include <cstdint>

#include "audio/decoder/frame_context.h"

// Decodes the frame's payload into state and through the synthesis; returns 0.
int32_t DecodeLayerI(const FrameContext& frame, LayerIState* state);

// ((v x C[nb]) - D[nb]) x scale in double precision, nb = 2..15.
double RequantizeLayerI(uint32_t v, int nb, float scale);
