// SPDX-License-Identifier: BSD-2-Clause
// The two Layer III frame decoders: side information, main data from the
// reservoir, then per granule scale factors, Huffman decoding,
// requantisation, the hybrid filterbank and the synthesis. A frame whose
// reservoir reaches before the oldest frame known (at the stream's start,
// after a jump) has no main data to decode: its granules carry no spectral
// values, so they decode to silence, or to what remains of the sound before.
#include <cstring>

#include "audio/decoder/synthesis/synthesis.h"
#include "audio/layer3/huffman.h"
#include "audio/layer3/hybrid_filterbank.h"
#include "audio/layer3/layer3.h"
#include "audio/layer3/requantize.h"
#include "audio/layer3/side_info.h"

namespace {

// Requantisation, filterbank and synthesis of one granule whose spectral
// values are decoded.
void FinishGranule(const Layer3Context& frame, int granule) {
    const FrameHeader& h = *frame.header;
    const int channels = frame.channels;
    if (channels == 2 && h.mode == 1 && h.modeExtension != 0) {
        RequantizeJointStereo(frame, granule);
    } else {
        for (int c = 0; c < channels; c++) RequantizeChannel(frame, granule, c);
    }
    for (int c = 0; c < channels; c++) HybridFilterbank(frame, granule, c);
    Layer3State& l3 = *frame.state;
    SynthesizeLayer3Granule(frame.output, l3.subbandSamples, l3.activeSubbands);
}

// A granule-channel without main data: no scale factors, no spectral values.
void ClearGranuleChannel(const Layer3Context& frame, int granule, int channel) {
    Layer3State& l3 = *frame.state;
    std::memset(l3.quantized[channel], 0, sizeof l3.quantized[channel]);
    l3.nonzeroCount[channel] = 0;
    int32_t* scalefactors = frame.sideInfo->scalefactors[2 * granule + channel];
    std::memset(scalefactors, 0, sizeof frame.sideInfo->scalefactors[0]);
}

} // namespace

int32_t DecodeLayer3Frame(const Layer3Context& frame) {
    const int32_t mainData = AssembleMainData(frame, ReadSideInfo(frame));
    if (mainData == ZAV_STATUS_END_OF_STREAM) return mainData;
    for (int g = 0; g < 2; g++) {
        for (int c = 0; c < frame.channels; c++) {
            if (mainData == kMainDataUnavailable) {
                ClearGranuleChannel(frame, g, c);
                continue;
            }
            ReadScaleFactors(frame, g, c);
            DecodeHuffmanGranule(frame, g, c);
        }
        FinishGranule(frame, g);
    }
    return 0;
}

int32_t DecodeLayer3LsfFrame(const Layer3Context& frame) {
    const int32_t mainData = AssembleMainData(frame, ReadSideInfoLsf(frame));
    if (mainData == ZAV_STATUS_END_OF_STREAM) return mainData;
    for (int c = 0; c < frame.channels; c++) {
        if (mainData == kMainDataUnavailable) {
            ClearGranuleChannel(frame, 0, c);
            continue;
        }
        ReadScaleFactorsLsf(frame, c);
        DecodeHuffmanGranule(frame, 0, c);
    }
    FinishGranule(frame, 0);
    return 0;
}
