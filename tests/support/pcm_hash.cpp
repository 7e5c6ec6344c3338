// SPDX-License-Identifier: BSD-2-Clause
#include "tests/support/pcm_hash.h"

#include <cinttypes>
#include <cstdio>

namespace {

// Hashes decoded blocks and byte strings with 64-bit FNV-1a, and stores the results as text in a
// three-column file. Every hash starts from the offset basis and goes through the same mixing
// step.
constexpr uint64_t kOffsetBasis = 14695981039346656037ull;
constexpr uint64_t kPrime = 1099511628211ull;

// Takes the low byte first by shifting, so the host's byte order does not matter: 0x1234 over 2
// bytes mixes 0x34, then 0x12.
void Mix(uint64_t* h, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) {
        *h ^= (value >> (8 * i)) & 0xFF;
        *h *= kPrime;
    }
}

} // namespace

uint64_t HashBlocks(const std::vector<DecodedBlock>& blocks) {
    uint64_t h = kOffsetBasis;
    for (const DecodedBlock& b : blocks) {
        Mix(&h, uint32_t(b.channels), 4);
        Mix(&h, uint32_t(b.samples.size()), 4);
        for (int16_t s : b.samples) Mix(&h, uint16_t(s), 2);
    }
    return h;
}

uint64_t HashBytes(const std::vector<uint8_t>& bytes) {
    uint64_t h = kOffsetBasis;
    for (uint8_t b : bytes) Mix(&h, b, 1);
    return h;
}

std::string Hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

std::map<std::string, PcmFingerprint> ReadFingerprints(const std::string& path) {
    std::map<std::string, PcmFingerprint> all;
    for (const std::vector<std::string>& f : ReadTsv(path))
        if (f.size() == 3) all[f[0]] = PcmFingerprint{f[1], f[2]};
    return all;
}

bool MergeFingerprints(const std::string& path, const std::map<std::string, PcmFingerprint>& add) {
    // The old entries must be read before the file is opened, since "wb" empties it.
    std::map<std::string, PcmFingerprint> all = ReadFingerprints(path);
    for (const auto& entry : add) all[entry.first] = entry.second;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    for (const auto& entry : all)
        std::fprintf(f, "%s\t%s\t%s\n", entry.first.c_str(), entry.second.input.c_str(),
                     entry.second.pcm.c_str());
    // Closing flushes buffered rows, so a write that fails there is reported too.
    return std::fclose(f) == 0;
}
