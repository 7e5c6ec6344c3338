// SPDX-License-Identifier: BSD-2-Clause
// libFuzzer target: any byte stream, in any delivery sizes, decodes without a
// fault, and every call returns a code the decode call may return.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/host/memory_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first byte chooses the delivery pattern: full windows or short odd ones.
    zavhost::MemorySource source(data + 1, size - 1);
    if (data[0] & 1) source.deliverySizes = {int32_t(97 + data[0] * 13), 4096, 32767};
    AudioStream* stream = nullptr;
    if (zavCreateAudioStream(&stream, source.Table()) != 0) abort();
    for (int call = 0; call < 4096; call++) {
        AudioFrame* frame = nullptr;
        int32_t status = zavGetNextAudioFrame(stream, &frame);
        if (status == ZAV_STATUS_END_OF_STREAM) break;
        if (status != 0 && status != ZAV_STATUS_UNSUPPORTED_STREAM && status != ZAV_STATUS_FAILED)
            abort();
        if (status == 0 && (frame->samplesPerChannel <= 0 || frame->samplesPerChannel > 1152))
            abort();
    }
    zavDestroyAudioStream(stream);
    return 0;
}
