// SPDX-License-Identifier: BSD-2-Clause
// The two Layer III frame decoders: side information, main data from the
// reservoir, then per granule scale factors, Huffman decoding,
// requantisation, the hybrid filterbank and the synthesis.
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

} // namespace

int32_t DecodeLayer3Frame(AudioStream* stream) {
    const int channels = FrameChannels(stream);
    if (AssembleMainData(stream, ReadSideInfo(stream)) != 0) return ZAV_STATUS_END_OF_STREAM;
    for (int g = 0; g < 2; g++) {
        for (int c = 0; c < channels; c++) {
            ReadScaleFactors(stream, g, c);
            DecodeHuffmanGranule(stream, g, c);
        }
        FinishGranule(stream, g);
    }
    return 0;
}

int32_t DecodeLayer3LsfFrame(AudioStream* stream) {
    const int channels = FrameChannels(stream);
    if (AssembleMainData(stream, ReadSideInfoLsf(stream)) != 0) return ZAV_STATUS_END_OF_STREAM;
    for (int c = 0; c < channels; c++) {
        ReadScaleFactorsLsf(stream, c);
        DecodeHuffmanGranule(stream, 0, c);
    }
    FinishGranule(stream, 0);
    return 0;
}
