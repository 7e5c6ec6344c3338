// SPDX-License-Identifier: BSD-2-Clause
#include "tests/support/test_stream.h"

// Makes header fields and silent byte streams, and runs a decoder stream over such bytes through
// the public functions. A TestStream owns both the source and the stream reading from it. Create
// has to succeed before Next or Decode is called, and Decode takes its block through Next.
HeaderFields Mpeg1Layer2(int samplingIndex, int bitRateIndex, int mode, int modeExtension) {
    HeaderFields h;
    h.version = 3;
    h.layerCode = 2;
    h.samplingIndex = samplingIndex;
    h.bitRateIndex = bitRateIndex;
    h.mode = mode;
    h.modeExtension = modeExtension;
    return h;
}

HeaderFields Mpeg2Layer3Mono22050() {
    HeaderFields h;
    // These are the header's bit codes and not plain numbers: version 2 is MPEG-2, layerCode 1 is
    // Layer III, and mode 3 below is a single channel.
    h.version = 2;
    h.layerCode = 1;
    h.samplingIndex = 0; // 22050 Hz
    h.bitRateIndex = 8;  // 64000 bit/s
    h.mode = 3;
    return h;
}

std::vector<uint8_t> SilentFrames(const HeaderFields& h, int count) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; i++) {
        std::vector<uint8_t> frame = MakeFrame(h);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

TestStream::TestStream(std::vector<uint8_t> bytes, std::vector<int32_t> deliveries)
    : source(std::move(bytes)) {
    source.deliverySizes = std::move(deliveries);
}

// The body runs before the members are destroyed, so the source is still there while the stream
// goes. The pointer stays null when Create was never called.
TestStream::~TestStream() {
    if (stream) zavDestroyAudioStream(stream);
}

int32_t TestStream::Create() {
    return zavCreateAudioStream(&stream, source.table());
}

int32_t TestStream::Decode(std::vector<int16_t>* pcm) {
    int32_t status = 0;
    const AudioFrame* frame = Next(&status);
    // On a failed call pcm keeps what it held before; on success its contents are replaced, not
    // appended to.
    if (frame && pcm)
        pcm->assign(frame->samples,
                    frame->samples + size_t(frame->channels) * size_t(frame->samplesPerChannel));
    return status;
}

AudioFrame* TestStream::Next(int32_t* status) {
    AudioFrame* frame = nullptr;
    int32_t code = zavGetNextAudioFrame(stream, &frame);
    if (status) *status = code;
    return code == ZAV_STATUS_OK ? frame : nullptr;
}
