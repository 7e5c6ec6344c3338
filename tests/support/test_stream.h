// SPDX-License-Identifier: BSD-2-Clause
// Streams for the tests that decode through the public interface: silent
// frames of a chosen format, and a stream over a FakeSource that is
// destroyed with the test.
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

// The source serves the bytes in the given delivery sizes (empty: 32768 each).
class TestStream {
  public:
    explicit TestStream(std::vector<uint8_t> bytes = {}, std::vector<int32_t> deliveries = {});
    ~TestStream();
    TestStream(const TestStream&) = delete;
    TestStream& operator=(const TestStream&) = delete;

    // zavCreateAudioStream over the source; its code.
    int32_t Create();
    // One decode call; the frame is null unless it succeeded.
    AudioFrame* Next(int32_t* status = nullptr);
    // One decode call; its code, and the block's interleaved samples when it
    // succeeded.
    int32_t Decode(std::vector<int16_t>* pcm = nullptr);

    FakeSource source;
    AudioStream* stream = nullptr;
};
