// SPDX-License-Identifier: BSD-2-Clause
// Test inputs: bytes in memory behind the ByteStream interface, either like
// a file (size known) or like a pipe (size known once the end was read).
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "tools/host/byte_stream.h"

namespace zavhost {

class MemoryStream : public ByteStream {
  public:
    explicit MemoryStream(std::vector<uint8_t> bytes, bool likePipe = false)
        : bytes_(std::move(bytes)), sizeKnown_(!likePipe) {}

    size_t ReadAt(uint64_t offset, uint8_t* destination, size_t n) override {
        ++reads;
        furthest = std::max<uint64_t>(furthest, offset + n);
        if (offset + n >= bytes_.size()) sizeKnown_ = true;
        if (offset >= bytes_.size()) return 0;
        size_t take = std::min<size_t>(n, bytes_.size() - size_t(offset));
        std::memcpy(destination, bytes_.data() + offset, take);
        return take;
    }
    std::optional<uint64_t> Size() const override {
        if (!sizeKnown_) return {};
        return bytes_.size();
    }
    void Prefetch(uint64_t end) override {
        furthest = std::max(furthest, end);
        if (end >= bytes_.size()) sizeKnown_ = true;
    }

    int reads = 0;
    uint64_t furthest = 0; // the furthest byte asked for

  private:
    std::vector<uint8_t> bytes_;
    bool sizeKnown_;
};

// An MPEG audio frame: the header word, then its payload filled with fill
// (never 0xFF, so that no false header appears inside).
inline std::vector<uint8_t> Frame(uint32_t header, int length, uint8_t fill = 0x11) {
    std::vector<uint8_t> f(size_t(length), fill);
    f[0] = uint8_t(header >> 24);
    f[1] = uint8_t(header >> 16);
    f[2] = uint8_t(header >> 8);
    f[3] = uint8_t(header);
    return f;
}

inline void Append(std::vector<uint8_t>* to, const std::vector<uint8_t>& bytes) {
    to->insert(to->end(), bytes.begin(), bytes.end());
}

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, joint stereo: 417 bytes, 418 with
// the padding bit (ISO/IEC 11172-3: 144 x bit rate / sample rate + padding).
constexpr uint32_t kL3Header = 0xFFFB9064;
constexpr uint32_t kL3HeaderPadded = 0xFFFB9264;
constexpr int kL3Length = 417;

// An Info frame as lame writes it into a stream of such frames: the tag
// after the side information, the frame count, and a LAME tag with the
// encoder delay and padding.
inline std::vector<uint8_t> LameInfoFrame(uint32_t frames, int delay, int padding) {
    std::vector<uint8_t> f = Frame(kL3Header, kL3Length, 0);
    const char head[] = {'I', 'n', 'f', 'o', 0, 0, 0, 1};
    std::memcpy(&f[36], head, sizeof head);
    for (int i = 0; i < 4; ++i) f[44 + size_t(i)] = uint8_t(frames >> (24 - 8 * i));
    std::memcpy(&f[48], "LAME3.100", 9);
    f[48 + 21] = uint8_t(delay >> 4);
    f[48 + 22] = uint8_t((delay & 15) << 4 | padding >> 8);
    f[48 + 23] = uint8_t(padding);
    return f;
}

// A stream of n such frames, every third one padded.
inline std::vector<uint8_t> Layer3Stream(int n) {
    std::vector<uint8_t> s;
    for (int i = 0; i < n; ++i)
        Append(&s,
               i % 3 == 2 ? Frame(kL3HeaderPadded, kL3Length + 1) : Frame(kL3Header, kL3Length));
    return s;
}

} // namespace zavhost
