// SPDX-License-Identifier: BSD-2-Clause
#include "audio/decoder/frame_driver.h"

#include "audio/decoder/frame_header.h"
#include "audio/decoder/layer1.h"
#include "audio/decoder/layer2.h"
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
bool FindHeader(Decoder* d, AudioFrame* frame, FrameRates* rates) {
    FrameHeader* h = &d->header;
    InputBuffer* input = d->input;
    for (;;) {
        uint32_t word = ReadHeaderWord(input);
        if (input->exhausted) return false;
        if (h->headerTemplate == 0) h->headerTemplate = word & kHeaderTemplateMask;
        if ((word & kHeaderTemplateMask) != h->headerTemplate) {
            h->headerTemplate = 0;
            continue;
        }
        SplitHeaderWord(word, h);
        frame->channels = ChannelCount(h->mode);
        h->bound = BoundForMode(h->mode, h->modeExtension);
        if (h->layerCode == 0 || h->bitRateIndex == 15) {
            h->headerTemplate = 0;
            continue;
        }
        if (h->bitRateIndex == 0) continue; // free format: passed over, template kept
        int32_t bitRate = LookupBitRate(h->version, h->layerCode, h->bitRateIndex);
        int32_t sampleRate = LookupSampleRate(h->version, h->samplingIndex);
        frame->bitRate = bitRate;
        frame->sampleRate = sampleRate;
        d->headerSampleRate = sampleRate;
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
int32_t RefuseFrame(Decoder* d) {
    d->hasRefusedHeader = 1;
    d->refusedHeaderEnd = InputOffset(d->input);
    return ZAV_STATUS_UNSUPPORTED_STREAM;
}

// A Layer I or II frame: the header and its rates, the payload, the output.
FrameContext SubbandFrame(Decoder* d, int32_t channels, FrameRates rates) {
    return FrameContext{&d->header,       channels,     rates.bitRate,
                        rates.sampleRate, d->bitReader, &d->output};
}

Layer3Context Layer3Frame(Decoder* d, int32_t channels) {
    return Layer3Context{
        &d->header,   channels,   d->bitReader, d->input,
        &d->sideInfo, &d->layer3, d->overlap,   &d->output,
    };
}

int32_t DecodeLayer(Decoder* d, int32_t channels, FrameRates rates) {
    switch (LayerNumber(d->header.layerCode)) {
    case 1:
        return DecodeLayerI(SubbandFrame(d, channels, rates), &d->layer1);
    case 2:
        return DecodeLayerII(SubbandFrame(d, channels, rates), &d->layer2);
    default: {
        // Layer III gathers main data from the input, which may end there.
        const Layer3Context frame = Layer3Frame(d, channels);
        return d->header.id ? DecodeLayer3Frame(frame) : DecodeLayer3LsfFrame(frame);
    }
    }
}

// DecodeFramePayload for a frame whose rates are known.
int32_t DecodePayload(Decoder* d, AudioFrame* frame, FrameRates rates) {
    const FrameHeader& h = d->header;
    if (h.protection == 0) GetBits(d->bitReader, 16); // error check word, not verified
    const int32_t channels = ChannelCount(h.mode);
    d->output = StartSynthesisOutput(&d->synthesis, channels, frame->samples);
    frame->samplesPerChannel = 0;
    const int32_t status = DecodeLayer(d, channels, rates);
    frame->samplesPerChannel = d->output.samplesPerChannel;
    return status;
}

int32_t DecodeFrame(Decoder* d, AudioFrame* frame) {
    FrameHeader* h = &d->header;
    InputBuffer* input = d->input;
    if (h->frameCount == 0) {
        h->frameLength = 0;
        SkipToSync(input);
    } else {
        int32_t next = input->history->offset[0] + h->frameLength;
        if (d->hasRefusedHeader && next < d->refusedHeaderEnd) next = d->refusedHeaderEnd;
        SeekInput(input, next);
    }
    if (input->exhausted) return ZAV_STATUS_END_OF_STREAM;
    d->hasRefusedHeader = 0;
    FrameRates rates;
    if (!FindHeader(d, frame, &rates)) return ZAV_STATUS_END_OF_STREAM;
    if (h->frameLength >= kMaxFrameLength) return RefuseFrame(d);
    h->frameCount++;
    if (h->version < 2) return RefuseFrame(d);

    int32_t headerOffset = InputOffset(input) - 4;
    int32_t beforeMainData = 4 + (h->protection == 0 ? 2 : 0) + h->sideInfoLength;
    PushHistoryEntry(input, headerOffset, beforeMainData);
    if (d->headerAccepted.call) d->headerAccepted.call(d->headerAccepted.owner);
    // Layer III gathers its main data itself: only the side information here.
    const bool layer3 = LayerNumber(h->layerCode) == 3;
    int32_t payload = layer3 ? beforeMainData - 4 : h->frameLength - 4;
    LoadFramePayload(d->bitReader, input, payload);
    if (input->exhausted) return ZAV_STATUS_END_OF_STREAM;
    return DecodePayload(d, frame, rates);
}

} // namespace

int32_t DecodeNextFrame(Decoder* decoder, AudioFrame* frame) {
    // Every decode may ask the source again, however the last one ended.
    decoder->input->exhausted = 0;
    return DecodeFrame(decoder, frame);
}

int32_t DecodeFramePayload(Decoder* decoder, AudioFrame* frame) {
    return DecodePayload(decoder, frame, RatesOf(decoder->header));
}
