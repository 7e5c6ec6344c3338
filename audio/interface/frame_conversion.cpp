// SPDX-License-Identifier: BSD-2-Clause
// Sample-rate conversion of the stream's current block by linear
// interpolation, with the phase and the last input frame carried from block
// to block so that consecutive blocks join without a seam.
//
// The arithmetic is fixed so that every build gives the same samples: rates,
// step, stored phase and fractions in single precision, the position within a
// block carried in double, each value computed in double and truncated toward
// zero.
#include <cstring>

#include "audio/interface/export_call.h"

namespace {

constexpr int32_t kMaxTargetRate = 48000;

// (b - a) x f + a, truncated toward zero; always between a and b.
inline int16_t Interpolate(int16_t a, int16_t b, float f) {
    double value = (double(b) - double(a)) * double(f) + double(a);
    return int16_t(value);
}

// Whether the output of a block, at most one frame per step from the phase to
// its last frame plus a little for rounding, fits the sample buffer. Only a
// record that was tampered with (a rate far below any MPEG rate) fails this.
bool OutputFits(int32_t channels, int32_t frames, float phase, float step) {
    double outputs = (double(frames - 1) - double(phase)) / double(step) + 3.0;
    return step > 0.0f && outputs * channels <= double(ZAV_FRAME_CAPACITY);
}

int32_t InitConversion(AudioStream* stream, int32_t rate) {
    if (rate <= 0 || rate > kMaxTargetRate) return ZAV_STATUS_INVALID_ARGUMENT;
    ConversionState& state = stream->conversion;
    state.sourceRate = float(stream->frame.sampleRate);
    state.targetRate = float(rate);
    state.phase = 0.0f; // the next block's first output is its first input frame
    // The saved last frame stays: it only matters once the phase goes negative.
    return ZAV_STATUS_OK;
}

int32_t ConvertBlock(AudioStream* stream, AudioFrame* frame) {
    if (!frame) return ZAV_STATUS_INVALID_ARGUMENT;
    AudioFrame& block = stream->frame;
    ConversionState& state = stream->conversion;
    if (block.sampleRate == 0) return ZAV_STATUS_NOT_READY;    // nothing decoded yet
    if (state.targetRate <= 0.0f) return ZAV_STATUS_NOT_READY; // no target rate set

    // The stream's own block is converted with the record's counts, which must
    // describe no more than that block holds. The host can write the stream's
    // record as well as its own, so the block's counts bound the conversion
    // only within the buffer, never beyond it.
    const int32_t channels = frame->channels;
    const int32_t frames = frame->samplesPerChannel;
    if (channels != 1 && channels != 2) return ZAV_STATUS_INVALID_ARGUMENT;
    if (frames < 1 || frames > ZAV_FRAME_CAPACITY / channels || frames > block.samplesPerChannel ||
        int64_t(channels) * frames > int64_t(block.channels) * block.samplesPerChannel)
        return ZAV_STATUS_INVALID_ARGUMENT;

    state.sourceRate = float(block.sampleRate);
    const float step = state.sourceRate / state.targetRate;
    if (!OutputFits(channels, frames, state.phase, step)) return ZAV_STATUS_INVALID_ARGUMENT;

    // Outputs overwrite the block from its start while later outputs still
    // read its input frames: read from a copy.
    const int16_t* x = stream->conversionInput;
    std::memcpy(stream->conversionInput, block.samples,
                size_t(channels * frames) * sizeof(int16_t));
    int16_t* y = block.samples;
    int16_t* h = state.lastSample;
    int32_t k = 0;

    // Outputs that fall between the previous block's last frame and this
    // block's first.
    float t = state.phase;
    while (t < 0.0f) {
        float f = t + 1.0f;
        for (int32_t c = 0; c < channels; c++) y[k++] = Interpolate(h[c], x[c], f);
        t = t + step;
    }

    // Outputs within the block; at its last frame there is no right neighbour
    // and the fraction is zero.
    const double last = double(frames - 1);
    double position = t;
    while (position <= last) {
        int32_t i = int32_t(position);
        float f = float(position - double(i));
        const int16_t* a = x + i * channels;
        const int16_t* b = i + 1 < frames ? a + channels : a;
        for (int32_t c = 0; c < channels; c++) y[k++] = Interpolate(a[c], b[c], f);
        position += double(step);
    }

    for (int32_t c = 0; c < channels; c++) h[c] = x[(frames - 1) * channels + c];
    state.phase = float(position - double(frames));
    frame->samplesPerChannel = k / channels;
    frame->sampleRate = int32_t(state.targetRate);
    return ZAV_STATUS_OK;
}

} // namespace

extern "C" int32_t ZAV_CALL zavInitAudioFrameConversion(AudioStream* stream, int32_t rate) {
    return ExportCall<ZavFunction::zavInitAudioFrameConversion>(
        stream, [&] { return InitConversion(stream, rate); });
}

extern "C" int32_t ZAV_CALL zavConvertAudioFrame(AudioStream* stream, AudioFrame* frame) {
    return ExportCall<ZavFunction::zavConvertAudioFrame>(
        stream, [&] { return ConvertBlock(stream, frame); });
}
