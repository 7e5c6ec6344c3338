// SPDX-License-Identifier: BSD-2-Clause
#include "audio/decoder/frame_driver.h"

#include "audio/decoder/frame_header.h"
#include "audio/decoder/layer1.h"
#include "audio/decoder/layer2.h"
#include "audio/interface/stream.h"
#include "audio/layer3/layer3.h"

namespace {

enum { kMaxFrameLength = 2048 };

// What the header's tables give for a frame.
struct FrameRates {
    int32_t bitRate;    // bits per second
    int32_t sampleRate; // Hz
};

FrameRates RatesOf(const FrameHeader& h) {
    return FrameRates{LookupBitRate(h.version, h.layerCode, h.bitRateIndex),
                      LookupSampleRate(h.version, h.samplingIndex)};
}

// Header search: reads candidate words until one passes every test. Returns
// true with the header fields, both lengths and the frame's rates stored
// (the rates also in rates), or false at the end of the input.
bool FindHeader(AudioStream* stream, FrameRates* rates) {
    FrameHeader* h = &stream->header;
    InputBuffer* input = stream->input;
    for (;;) {
        uint32_t word = ReadHeaderWord(input);
        if (input->exhausted) return false;
        if (h->headerTemplate == 0) h->headerTemplate = word & kHeaderTemplateMask;
        if ((word & kHeaderTemplateMask) != h->headerTemplate) {
            h->headerTemplate = 0;
            continue;
        }
        SplitHeaderWord(word, h);
        stream->frame.channels = ChannelCount(h->mode);
        h->bound = BoundForMode(h->mode, h->modeExtension);
        if (h->layerCode == 0 || h->bitRateIndex == 15) {
            h->headerTemplate = 0;
            continue;
        }
        if (h->bitRateIndex == 0) continue; // free format: passed over, template kept
        int32_t bitRate = LookupBitRate(h->version, h->layerCode, h->bitRateIndex);
        int32_t sampleRate = LookupSampleRate(h->version, h->samplingIndex);
        stream->frame.bitRate = bitRate;
        stream->frame.sampleRate = sampleRate;
        stream->headerSampleRate = sampleRate;
        if (sampleRate == 0 || bitRate == 0) {
            h->headerTemplate = 0;
            continue;
        }
        h->frameLength = FrameLength(*h, bitRate, sampleRate);
        h->sideInfoLength = SideInfoLength(*h);
        if (h->frameLength < h->sideInfoLength + 4) {
            h->headerTemplate = 0;
            continue;
        }
        *rates = FrameRates{bitRate, sampleRate};
        return true;
    }
}

// A refused frame (2048 bytes or more, or the 2.5 extension) is not recorded,
// so the next search would start from the last recorded frame again; it starts
// after the refused header at the earliest, and a stream of refused frames ends.
int32_t RefuseFrame(AudioStream* stream) {
    stream->hasRefusedHeader = 1;
    stream->refusedHeaderEnd = InputOffset(stream->input);
    return ZAV_STATUS_UNSUPPORTED_STREAM;
}

// A Layer I or II frame: the header and its rates, the payload, the output.
FrameContext SubbandFrame(AudioStream* stream, int32_t channels, FrameRates rates) {
    return FrameContext{&stream->header,  channels,          rates.bitRate,
                        rates.sampleRate, stream->bitReader, &stream->output};
}

Layer3Context Layer3Frame(AudioStream* stream, int32_t channels) {
    return Layer3Context{
        &stream->header,   channels,        stream->bitReader, stream->input,
        &stream->sideInfo, &stream->layer3, stream->overlap,   &stream->output,
    };
}

int32_t DecodeLayer(AudioStream* stream, int32_t channels, FrameRates rates) {
    switch (LayerNumber(stream->header.layerCode)) {
    case 1:
        return DecodeLayerI(SubbandFrame(stream, channels, rates), &stream->layer1);
    case 2:
        return DecodeLayerII(SubbandFrame(stream, channels, rates), &stream->layer2);
    default: {
        // Layer III gathers main data from the input, which may end there.
        const Layer3Context frame = Layer3Frame(stream, channels);
        return stream->header.id ? DecodeLayer3Frame(frame) : DecodeLayer3LsfFrame(frame);
    }
    }
}

// DecodeFramePayload for a frame whose rates are known.
int32_t DecodePayload(AudioStream* stream, FrameRates rates) {
    const FrameHeader& h = stream->header;
    if (h.protection == 0) GetBits(stream->bitReader, 16); // error check word, not verified
    const int32_t channels = ChannelCount(h.mode);
    stream->output = StartSynthesisOutput(&stream->synthesis, channels, stream->frame.samples);
    stream->frame.samplesPerChannel = 0;
    const int32_t status = DecodeLayer(stream, channels, rates);
    stream->frame.samplesPerChannel = stream->output.samplesPerChannel;
    return status;
}

int32_t DecodeFrame(AudioStream* stream) {
    FrameHeader* h = &stream->header;
    InputBuffer* input = stream->input;
    if (h->frameCount == 0) {
        h->frameLength = 0;
        SkipToSync(input);
    } else {
        int32_t next = input->history->offset[0] + h->frameLength;
        if (stream->hasRefusedHeader && next < stream->refusedHeaderEnd)
            next = stream->refusedHeaderEnd;
        SeekInput(input, next);
    }
    if (input->exhausted) return ZAV_STATUS_END_OF_STREAM;
    stream->hasRefusedHeader = 0;
    FrameRates rates;
    if (!FindHeader(stream, &rates)) return ZAV_STATUS_END_OF_STREAM;
    if (h->frameLength >= kMaxFrameLength) return RefuseFrame(stream);
    h->frameCount++;
    if (h->version < 2) return RefuseFrame(stream);

    int32_t headerOffset = InputOffset(input) - 4;
    int32_t beforeMainData = 4 + (h->protection == 0 ? 2 : 0) + h->sideInfoLength;
    PushHistoryEntry(input, headerOffset, beforeMainData);
    if (stream->headerAccepted) stream->headerAccepted(stream);
    // Layer III gathers its main data itself: only the side information here.
    const bool layer3 = LayerNumber(h->layerCode) == 3;
    int32_t payload = layer3 ? beforeMainData - 4 : h->frameLength - 4;
    LoadFramePayload(stream->bitReader, input, payload);
    if (input->exhausted) return ZAV_STATUS_END_OF_STREAM;
    return DecodePayload(stream, rates);
}

} // namespace

int32_t DecodeNextFrame(AudioStream* stream) {
    // Every decode may ask the source again, however the last one ended.
    stream->input->exhausted = 0;
    return DecodeFrame(stream);
}

int32_t DecodeFramePayload(AudioStream* stream) {
    return DecodePayload(stream, RatesOf(stream->header));
}
