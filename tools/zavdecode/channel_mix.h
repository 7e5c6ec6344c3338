// SPDX-License-Identifier: BSD-2-Clause
// Channel-count conversion of interleaved 16-bit frames: a single channel is
// duplicated to two; two are averaged to one (the sum halved, truncated
// toward zero, which cannot overflow).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zavdecode {

void ConvertChannels(const int16_t* in, int inChannels, size_t frames, int outChannels,
                     std::vector<int16_t>* out);

} // namespace zavdecode
