// SPDX-License-Identifier: BSD-2-Clause
// Layer III decoding: the entry points the frame driver and the table set-up use.
#pragma once

#include <cstdint>

struct AudioStream;

// One MPEG-1 frame (two granules) / one lower-sampling-frequency frame (one
// granule). The bit reader stands at the first side-information bit. Return 0.
int32_t DecodeLayer3Frame(AudioStream* stream);
int32_t DecodeLayer3LsfFrame(AudioStream* stream);

// Process-wide tables, built once (thread-safe).
void BuildHuffmanTables();
void InitLayer3Tables();
