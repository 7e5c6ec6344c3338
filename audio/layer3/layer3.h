// SPDX-License-Identifier: BSD-2-Clause
// Layer III decoding: the entry points the frame driver and the table set-up use.
#pragma once

#include <cstdint>

#include "audio/layer3/layer3_state.h"

// One MPEG-1 frame (two granules) / one lower-sampling-frequency frame (one
// granule). The bit reader stands at the first side-information bit. Return
// 0, or -20 when the input ends while the main data is gathered.
int32_t DecodeLayer3Frame(const Layer3Context& frame);
int32_t DecodeLayer3LsfFrame(const Layer3Context& frame);

// The Layer III parts of InitDecoderTables: the Huffman lookup tables, then
// the power and window tables and the kernel table. Each builds once per
// process (also when called on several threads) and does nothing later.
void BuildHuffmanTables();
void InitLayer3Tables();
