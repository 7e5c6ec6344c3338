// SPDX-License-Identifier: BSD-2-Clause
// What the host can learn about the input: the last frame header parsed, in
// two record layouts, and the source's own description.
#include <cstring>

#include "audio/interface/export_call.h"
#include "audio/interface/host_calls.h"

namespace {

// Header version (3 MPEG-1, 2 MPEG-2, 0 the 2.5 extension) to the numbering of
// AudioStreamInfo2; -1 for the reserved value.
int32_t Info2Version(int32_t headerVersion) {
    switch (headerVersion) {
    case 3:
        return 0;
    case 2:
        return 1;
    case 0:
        return 2;
    default:
        return -1;
    }
}

// Fills the record from the stream's last header. Before any header has been
// parsed the record is all zero and the call still succeeds.
int32_t FillInfo2(const AudioStream* stream, AudioStreamInfo2* out) {
    if (!out) return ZAV_STATUS_INVALID_ARGUMENT;
    std::memset(out, 0, sizeof *out);
    const Decoder& d = stream->decoder;
    if (d.headerSampleRate == 0) return ZAV_STATUS_OK;

    const FrameHeader& h = d.header;
    out->bitRate = stream->frame.bitRate;
    out->sampleRate = d.headerSampleRate;
    out->version = Info2Version(h.version);
    if (out->version < 0) {
        std::memset(out, 0, sizeof *out);
        return ZAV_STATUS_UNSUPPORTED_STREAM;
    }
    out->channels = h.mode == 3 ? 1 : 2;
    out->copyright = h.copyright;
    out->original = h.original;
    out->protection = h.protection;
    out->mode = h.mode;
    out->modeExtension = h.modeExtension;
    out->emphasis = h.emphasis;
    out->padding = h.padding;
    out->privateBit = h.privateBit;
    if (h.layerCode == 0) {
        std::memset(out, 0, sizeof *out);
        return ZAV_STATUS_UNSUPPORTED_STREAM;
    }
    out->layerCode = h.layerCode;
    return ZAV_STATUS_OK;
}

// The header is judged before the out pointer, so a refused header is
// reported as such even to a caller that passes no record.
int32_t FillInfo(const AudioStream* stream, AudioStreamInfo* out) {
    AudioStreamInfo2 info;
    const int32_t status = FillInfo2(stream, &info);
    if (status != ZAV_STATUS_OK) return status;
    if (!out) return ZAV_STATUS_INVALID_ARGUMENT;

    static const int32_t kVersionNumbers[3] = {1, 2, 25};
    out->version = kVersionNumbers[info.version];
    out->layerCode = info.layerCode;
    out->channels = info.channels;
    out->bitRate = info.bitRate;
    out->sampleRate = info.sampleRate;
    out->padding = info.padding;
    out->privateBit = info.privateBit;
    out->mode = info.mode;
    out->modeExtension = info.modeExtension;
    out->copyright = info.copyright;
    out->original = info.original;
    out->emphasis = info.emphasis;
    out->reserved = 0;
    return ZAV_STATUS_OK;
}

} // namespace

extern "C" int32_t ZAV_CALL zavGetAudioStreamInfo2(AudioStream* stream, AudioStreamInfo2* out) {
    return ExportCall<ZavFunction::zavGetAudioStreamInfo2>(stream,
                                                           [&] { return FillInfo2(stream, out); });
}

extern "C" int32_t ZAV_CALL zavGetAudioStreamInfo(AudioStream* stream, AudioStreamInfo* out) {
    return ExportCall<ZavFunction::zavGetAudioStreamInfo>(stream,
                                                          [&] { return FillInfo(stream, out); });
}

extern "C" int32_t ZAV_CALL zavTestAudioStream(AudioStream* stream, AudioSourceInfo* record) {
    return ExportCall<ZavFunction::zavTestAudioStream>(stream, [&]() -> int32_t {
        if (!record) return ZAV_STATUS_INVALID_ARGUMENT;
        return SourceInformation(stream, record);
    });
}
