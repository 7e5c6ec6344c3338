// SPDX-License-Identifier: BSD-2-Clause
// Streams for the interface tests: silent frames of a chosen format, and a
// stream over a FakeSource that is destroyed with the test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/interface/zav.h"
#include "tests/support/bit_writer.h"
#include "tests/support/fake_source.h"

// Formats used throughout.
HeaderFields Mpeg1Layer2(int samplingIndex, int bitRateIndex, int mode = 0, int modeExtension = 0);
HeaderFields Mpeg2Layer3Mono22050();

// count frames of the format with zero payloads (they decode to silence).
std::vector<uint8_t> SilentFrames(const HeaderFields& h, int count);

class TestStream {
  public:
    explicit TestStream(std::vector<uint8_t> bytes = {}) : source(std::move(bytes)) {}
    ~TestStream() {
        if (stream) zavDestroyAudioStream(stream);
    }
    TestStream(const TestStream&) = delete;
    TestStream& operator=(const TestStream&) = delete;

    int32_t Create() { return zavCreateAudioStream(&stream, source.table()); }
    // One decode call; the frame is null unless it succeeded.
    AudioFrame* Next(int32_t* status = nullptr);

    FakeSource source;
    AudioStream* stream = nullptr;
};
