// SPDX-License-Identifier: BSD-2-Clause
// Side information, bit reservoir and scale factors of Layer III frames.
#pragma once

#include <cstdint>

#include "audio/layer3/layer3_state.h"

// Read the side information from the bit reader into the frame's sideInfo,
// in the order of the format, and record main_data_begin in the reservoir
// history. Return the main-data length in bytes.
int32_t ReadSideInfo(const Layer3Context& frame);    // MPEG-1: two granules
int32_t ReadSideInfoLsf(const Layer3Context& frame); // lower sampling frequencies: one

// Gathers the frame's main data from the reservoir (the main_data_begin bytes
// of main data before the frame, skipping the headers and side information of
// the frames in the history) and the frame itself into the bit reader.
// Returns 0, -20 when the input ends, or kMainDataUnavailable when the
// reservoir reaches before the stream's start or before the place of the last
// jump: the frame then decodes as silence.
enum { kMainDataUnavailable = 1 };
int32_t AssembleMainData(const Layer3Context& frame, int32_t length);

// Scale factors of one granule-channel, into sideInfo->scalefactors[gc].
int32_t ReadScaleFactors(const Layer3Context& frame, int granule, int channel);
int32_t ReadScaleFactorsLsf(const Layer3Context& frame, int channel);
