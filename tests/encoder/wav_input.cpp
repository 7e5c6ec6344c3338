// SPDX-License-Identifier: BSD-2-Clause
#include "tests/encoder/wav_input.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Loads a whole WAV file into memory and turns its samples into interleaved doubles. The chunks
// are walked in file order: a format chunk sets channels and rate and passes the width check, and
// the first data chunk after it ends the walk. Data met before a format is refused, because its
// layout would be unknown. Each failure returns false with a message naming the path.
uint32_t Le32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

bool Slurp(const std::string& path, std::vector<uint8_t>* bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes->insert(bytes->end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

} // namespace

bool ReadWav(const std::string& path, PcmInput* out, std::string* error) {
    std::vector<uint8_t> b;
    if (!Slurp(path, &b)) return *error = "cannot read " + path, false;
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4))
        return *error = path + " is not a WAV file", false;
    bool haveFormat = false;
    // Chunks follow the 12-byte RIFF header, each padded to an even size.
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t size = Le32(&b[at + 4]);
        const uint8_t* body = &b[at + 8];
        size_t available = b.size() - (at + 8);
        // A size that claims more than the file holds is cut to the bytes present, which keeps the
        // sample loop inside the buffer.
        if (size > available) size = uint32_t(available);
        if (!std::memcmp(&b[at], "fmt ", 4) && size >= 16) {
            uint16_t tag = Le16(body);
            out->channels = Le16(body + 2);
            out->sampleRate = int(Le32(body + 4));
            uint16_t bits = Le16(body + 14);
            // WAVE_FORMAT_EXTENSIBLE carries the real tag in its sub-format.
            if (tag == 0xFFFE && size >= 26) tag = Le16(body + 24);
            if (tag != 1 || bits != 16 || out->channels < 1 || out->channels > 2)
                return *error = path + ": only 16-bit PCM, mono or stereo", false;
            haveFormat = true;
        } else if (!std::memcmp(&b[at], "data", 4)) {
            if (!haveFormat) return *error = path + ": data before format", false;
            // An odd last byte is dropped: 5 bytes give 2 samples.
            out->samples.resize(size / 2);
            for (size_t i = 0; i < out->samples.size(); i++)
                out->samples[i] = int16_t(Le16(body + 2 * i)) / 32768.0;
            return true;
        }
        // The pad byte is not part of the stored size: size 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return *error = path + ": no data chunk", false;
}
