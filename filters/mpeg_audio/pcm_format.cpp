// SPDX-License-Identifier: BSD-2-Clause
#include "filters/mpeg_audio/pcm_format.h"

#include <mmreg.h>
#include <uuids.h>

namespace velm {

// Describes 16-bit PCM output as a media type, reads such a type back, and brings decoded samples
// to the chosen channels. OutputChannels turns a channel choice into a count, and ConvertChannels
// sizes its output by it. PcmMediaType and ReadPcmMediaType mirror each other: a mono or stereo
// type made by the first, plain or extensible, is accepted by the second with the same rate and
// channels.
int OutputChannels(ChannelChoice choice, int sourceChannels) {
    switch (choice) {
    case ChannelChoice::kAsSource:
        return sourceChannels;
    case ChannelChoice::kStereo:
        return 2;
    case ChannelChoice::kMonoMix:
    case ChannelChoice::kLeft:
    case ChannelChoice::kRight:
        return 1;
    }
    return sourceChannels;
}

MediaType PcmMediaType(const PcmFormat& format, bool extensible) {
    WAVEFORMATEXTENSIBLE wave{};
    WAVEFORMATEX& base = wave.Format;
    base.wFormatTag = extensible ? WAVE_FORMAT_EXTENSIBLE : WAVE_FORMAT_PCM;
    base.nChannels = WORD(format.channels);
    base.nSamplesPerSec = DWORD(format.rate);
    base.wBitsPerSample = 16;
    base.nBlockAlign = WORD(format.channels * 2);
    // One frame of 16-bit stereo takes 4 bytes, so 48000 Hz gives 192000 bytes per second.
    base.nAvgBytesPerSec = DWORD(format.rate) * base.nBlockAlign;
    if (extensible) {
        // cbSize counts just the bytes after the WAVEFORMATEX part: 40 - 18 = 22.
        base.cbSize = sizeof wave - sizeof(WAVEFORMATEX);
        wave.Samples.wValidBitsPerSample = 16;
        wave.dwChannelMask =
            format.channels == 1 ? SPEAKER_FRONT_CENTER : SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
        wave.SubFormat = MEDIASUBTYPE_PCM;
    }
    MediaType type;
    type.SetTypes(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
    AM_MEDIA_TYPE& raw = type.Edit();
    raw.bFixedSizeSamples = TRUE;
    raw.bTemporalCompression = FALSE;
    raw.lSampleSize = base.nBlockAlign;
    type.SetFormat(FORMAT_WaveFormatEx, &wave, extensible ? sizeof wave : sizeof(WAVEFORMATEX));
    return type;
}

bool ReadPcmMediaType(const AM_MEDIA_TYPE& type, PcmFormat* format) {
    if (!IsEqualGUID(type.majortype, MEDIATYPE_Audio) ||
        !IsEqualGUID(type.subtype, MEDIASUBTYPE_PCM) ||
        !IsEqualGUID(type.formattype, FORMAT_WaveFormatEx) || type.pbFormat == nullptr ||
        type.cbFormat < sizeof(WAVEFORMATEX))
        return false;
    const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat);
    if (wave->wBitsPerSample != 16 || wave->nChannels < 1 || wave->nChannels > 2) return false;
    if (wave->wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
        // SubFormat lies beyond the plain WAVEFORMATEX, so the larger size has to be proved before
        // it is read.
        if (type.cbFormat < sizeof(WAVEFORMATEXTENSIBLE)) return false;
        const auto* extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(type.pbFormat);
        if (!IsEqualGUID(extensible->SubFormat, MEDIASUBTYPE_PCM)) return false;
    } else if (wave->wFormatTag != WAVE_FORMAT_PCM) {
        return false;
    }
    // Reached only when the type was accepted; on false the caller's format keeps its old values.
    format->rate = int(wave->nSamplesPerSec);
    format->channels = wave->nChannels;
    return true;
}

void ConvertChannels(const int16_t* in, int inChannels, size_t frames, ChannelChoice choice,
                     std::vector<int16_t>* out) {
    const int outChannels = OutputChannels(choice, inChannels);
    // Sized before data() is taken, since resize may move the buffer; for the same reason, in must
    // not point into *out.
    out->resize(frames * size_t(outChannels));
    int16_t* to = out->data();
    for (size_t i = 0; i < frames; ++i) {
        const int16_t* frame = in + i * size_t(inChannels);
        const int16_t left = frame[0];
        const int16_t right = inChannels == 2 ? frame[1] : frame[0];
        if (outChannels == 2) {
            to[2 * i] = left;
            to[2 * i + 1] = right;
        } else if (choice == ChannelChoice::kLeft) {
            to[i] = left;
        } else if (choice == ChannelChoice::kRight) {
            to[i] = right;
        } else {
            // A mono source left as it is also ends here: both values are the same sample, so 7
            // gives (7 + 7) / 2 = 7.
            to[i] = int16_t((int(left) + int(right)) / 2);
        }
    }
}

} // namespace velm
