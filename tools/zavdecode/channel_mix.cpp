// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/channel_mix.h"

namespace zavdecode {

// Converts interleaved samples between one and two channels, or copies them when the counts match.
// The output is resized first, so the input must not point into it.
void ConvertChannels(const int16_t* in, int inChannels, size_t frames, int outChannels,
                     std::vector<int16_t>* out) {
    out->resize(frames * size_t(outChannels));
    int16_t* o = out->data();
    if (inChannels == outChannels) {
        out->assign(in, in + frames * size_t(inChannels));
    } else if (inChannels == 1) {
        for (size_t i = 0; i < frames; ++i) o[2 * i] = o[2 * i + 1] = in[i];
    } else {
        // Adding in 32 bits keeps loud pairs intact: 32767 and 32767 give 32767.
        for (size_t i = 0; i < frames; ++i)
            o[i] = int16_t((int32_t(in[2 * i]) + in[2 * i + 1]) / 2);
    }
}

} // namespace zavdecode
