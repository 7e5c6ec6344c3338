// SPDX-License-Identifier: BSD-2-Clause
// Position bookkeeping shared by creation, selection, the set functions and
// the decode call.
#pragma once

#include "audio/interface/stream.h"

// Rate position of the stream's frame from the source; 0.0 on any failure.
void RefreshRatePosition(AudioStream* stream);
// Time position of the stream's frame from the source (request 12 first),
// held back by the duration of the block the frame records, so that the next
// decode, which adds that duration, gives the next block the reported time;
// 0.0 on any failure. Returns the code of the time get.
int32_t RefreshTimePosition(AudioStream* stream);
// Both, as after creation, connection, selection and every successful set.
void RefreshPositions(AudioStream* stream);
// The time get: request 12 with the frame's bit rate, then the get-time slot.
int32_t GetSourceTime(AudioStream* stream, double* out);
