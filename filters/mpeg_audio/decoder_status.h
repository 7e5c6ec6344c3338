// SPDX-License-Identifier: BSD-2-Clause
// What the property page shows of a running graph, through a private
// interface of the filter: the stream's layer, mode and rates and the
// frames decoded and damaged since the graph started.
#pragma once

#include <unknwn.h>

#include <cstdint>

namespace velm {

struct DecoderStatus {
    int32_t active = 0;  // 1 while the filter decodes a stream
    int32_t version = 0; // 1 MPEG-1, 2 MPEG-2, 25 the 2.5 extension
    int32_t layer = 0;   // 1, 2 or 3
    int32_t mode = 0;    // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    int32_t sampleRate = 0;
    int32_t bitRate = 0;
    uint64_t framesDecoded = 0;
    uint64_t damagedFrames = 0; // refused or failed frames, and stretches passed over
};

// {5D2F8A61-3C4E-47B9-8E15-A9C0D7B46E23}
constexpr IID kIidDecoderStatus = {
    0x5D2F8A61, 0x3C4E, 0x47B9, {0x8E, 0x15, 0xA9, 0xC0, 0xD7, 0xB4, 0x6E, 0x23}};

struct IDecoderStatus : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetStatus(DecoderStatus* status) = 0;
};

} // namespace velm
