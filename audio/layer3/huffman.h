// SPDX-License-Identifier: BSD-2-Clause
// Huffman decoding of one granule-channel's spectral values.
#pragma once

#include <cstdint>

#include "audio/layer3/layer3_state.h"

// Decodes the big-values and count1 regions of gc = 2 x granule + channel into
// state->quantized[channel] and sets state->nonzeroCount[channel]. Leaves the
// reader at the end of the granule-channel's part2_3 bits.
void DecodeHuffmanGranule(const Layer3Context& frame, int granule, int channel);

// Decodes ceil(count / 2) pairs with table_select into values[0..]. A count of
// 0 or less does nothing; table_select 0 stores zeros and reads nothing. A pair
// with an invalid code keeps what the array held.
void DecodeBigValues(BitReader* reader, int tableSelect, int16_t* values, int32_t count);

// Decodes quadruples from values[start] while bits of the budget remain, then
// moves the reader by what is left of the budget (forward over stuffing,
// backward over an overrun, whose last quadruple is dropped). Zeroes the rest
// of the 576 values and returns the nonzero count.
int32_t DecodeCount1(BitReader* reader, int count1TableSelect, int16_t* values, int32_t start,
                     int32_t budget);
