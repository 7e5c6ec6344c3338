// SPDX-License-Identifier: BSD-2-Clause
#include "bench/bench_file.h"

#include <cstdio>

namespace {

// libavcodec's AV_INPUT_BUFFER_PADDING_SIZE, with room to spare.
constexpr size_t kPadding = 256;

// "music/a.b.mp3" gives "a.b". A dot in first place is not taken as an extension, so ".mp3" stays
// whole instead of becoming an empty label.
std::string Label(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Reads p[0] to p[2], so the caller keeps those bytes in range. After the 11 sync bits, the
// reserved layer, bit rate index 15 and sampling index 3 are refused, which cuts down false
// matches.
bool IsFrameHeader(const uint8_t* p) {
    const int layerBits = (p[1] >> 1) & 3, bitRateIndex = p[2] >> 4,
              samplingIndex = (p[2] >> 2) & 3;
    return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0 && layerBits != 0 && bitRateIndex != 15 &&
           samplingIndex != 3;
}

} // namespace

bool LoadBenchFile(const std::string& path, BenchFile* out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        bytes.insert(bytes.end(), block, block + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok || bytes.empty()) return false;
    // *out is untouched until here, so a failed or empty read leaves it as it was.
    out->label = Label(path);
    out->size = bytes.size();
    bytes.resize(bytes.size() + kPadding, 0);
    out->storage = std::move(bytes);
    return true;
}

int FirstFrameLayer(const BenchFile& file) {
    const uint8_t* p = file.data();
    size_t at = 0;
    // Seven bits per byte: 0, 0, 2, 1 give 2 x 128 + 1 = 257, so the search starts at 267.
    if (file.size >= 10 && p[0] == 'I' && p[1] == 'D' && p[2] == '3') // syncsafe tag size
        at = 10 + (size_t(p[6] & 0x7F) << 21 | size_t(p[7] & 0x7F) << 14 |
                   size_t(p[8] & 0x7F) << 7 | size_t(p[9] & 0x7F));
    for (; at + 4 <= file.size; at++)
        if (IsFrameHeader(p + at)) return 4 - ((p[at + 1] >> 1) & 3);
    return 0;
}
