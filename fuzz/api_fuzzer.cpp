// SPDX-License-Identifier: BSD-2-Clause
// libFuzzer target: sequences of calls to the exported functions over a
// source that misbehaves. The input is a script length (two bytes, little
// endian), the script, and the bytes that the source serves.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/api_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t scriptLength = std::min<size_t>(size - 2, size_t(data[0]) | size_t(data[1]) << 8);
    ByteScript script(data + 2, scriptLength);
    HostileSource source(data + 2 + scriptLength, size - 2 - scriptLength);
    ApiSession session(script, source);
    session.Run();
    return 0;
}
