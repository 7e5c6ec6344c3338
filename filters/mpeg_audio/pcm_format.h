// SPDX-License-Identifier: BSD-2-Clause
// The PCM the filter delivers: 16-bit, at the stream's rate, with the
// channels the settings ask for, described as WAVEFORMATEX or (for a host
// that needs the channel mask) WAVEFORMATEXTENSIBLE.
#pragma once

#include "filters/base/media_type.h"
#include "filters/mpeg_audio/decoder_settings.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velm {

struct PcmFormat {
    int rate = 0;
    int channels = 0;
    bool operator==(const PcmFormat& other) const {
        return rate == other.rate && channels == other.channels;
    }
    bool operator!=(const PcmFormat& other) const { return !(*this == other); }
};

// The most bytes one decoded block takes (1152 sample frames of two channels).
constexpr long kLargestBlockBytes = 1152 * 2 * 2;

// The output channel count for a source of sourceChannels.
int OutputChannels(ChannelChoice choice, int sourceChannels);

// MEDIATYPE_Audio / MEDIASUBTYPE_PCM with FORMAT_WaveFormatEx.
MediaType PcmMediaType(const PcmFormat& format, bool extensible);
// The format a PCM media type describes; false if it is none we deliver.
bool ReadPcmMediaType(const AM_MEDIA_TYPE& type, PcmFormat* format);

// Interleaved 16-bit frames from in channels to the chosen output: the mono
// mix is the sum halved, truncated toward zero (it cannot overflow); left and
// right take one channel; a single channel is doubled for stereo.
void ConvertChannels(const int16_t* in, int inChannels, size_t frames, ChannelChoice choice,
                     std::vector<int16_t>* out);

} // namespace velm
