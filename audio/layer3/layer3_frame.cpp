// SPDX-License-Identifier: BSD-2-Clause
// The two Layer III frame decoders: side information, main data from the
// reservoir, then per granule scale factors, Huffman decoding,
// requantisation, the hybrid filterbank and the synthesis. A frame whose
// reservoir reaches before the oldest frame known (at the stream's start,
// after a jump) has no main data to decode: its granules carry no spectral
// values, so they decode to silence, or to what remains of the sound before.
#include <cstring>

#include "audio/decoder/synthesis.h"
#include "audio/interface/stream.h"
#include "audio/layer3/huffman.h"
#include "audio/layer3/hybrid_filterbank.h"
#include "audio/layer3/layer3.h"
#include "audio/layer3/requantize.h"
#include "audio/layer3/side_info.h"

namespace {

int FrameChannels(const AudioStream* stream) {
    return stream->header.mode == 3 ? 1 : 2;
}

// Requantisation, filterbank and synthesis of one granule whose spectral
// values are decoded.
void FinishGranule(AudioStream* stream, int granule) {
    const FrameHeader& h = stream->header;
    const int channels = FrameChannels(stream);
    if (channels == 2 && h.mode == 1 && h.modeExtension != 0) {
        RequantizeJointStereo(stream, granule);
    } else {
        for (int c = 0; c < channels; c++) RequantizeChannel(stream, granule, c);
    }
    for (int c = 0; c < channels; c++) HybridFilterbank(stream, granule, c);
    SynthesizeLayer3Granule(stream);
    stream->frame.samplesPerChannel += 576;
}

// A granule-channel without main data: no scale factors, no spectral values.
void ClearGranuleChannel(AudioStream* stream, int granule, int channel) {
    Layer3State& l3 = stream->layer3;
    std::memset(l3.quantized[channel], 0, sizeof l3.quantized[channel]);
    l3.nonzeroCount[channel] = 0;
    int32_t* scalefactors = stream->sideInfo.scalefactors[2 * granule + channel];
    std::memset(scalefactors, 0, sizeof stream->sideInfo.scalefactors[0]);
}

} // namespace

int32_t DecodeLayer3Frame(AudioStream* stream) {
    const int channels = FrameChannels(stream);
    const int32_t mainData = AssembleMainData(stream, ReadSideInfo(stream));
    if (mainData == ZAV_STATUS_END_OF_STREAM) return mainData;
    for (int g = 0; g < 2; g++) {
        for (int c = 0; c < channels; c++) {
            if (mainData == kMainDataUnavailable) {
                ClearGranuleChannel(stream, g, c);
                continue;
            }
            ReadScaleFactors(stream, g, c);
            DecodeHuffmanGranule(stream, g, c);
        }
        FinishGranule(stream, g);
    }
    return 0;
}

int32_t DecodeLayer3LsfFrame(AudioStream* stream) {
    const int channels = FrameChannels(stream);
    const int32_t mainData = AssembleMainData(stream, ReadSideInfoLsf(stream));
    if (mainData == ZAV_STATUS_END_OF_STREAM) return mainData;
    for (int c = 0; c < channels; c++) {
        if (mainData == kMainDataUnavailable) {
            ClearGranuleChannel(stream, 0, c);
            continue;
        }
        ReadScaleFactorsLsf(stream, c);
        DecodeHuffmanGranule(stream, 0, c);
    }
    FinishGranule(stream, 0);
    return 0;
}
