// SPDX-License-Identifier: BSD-2-Clause
#include "tests/support/fingerprints.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>

namespace {

constexpr uint64_t kOffsetBasis = 14695981039346656037ull;
constexpr uint64_t kPrime = 1099511628211ull;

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

std::map<std::string, RecordedFingerprint> ReadFingerprintTable(const std::string& path) {
    std::map<std::string, RecordedFingerprint> table;
    for (const std::vector<std::string>& row : ReadTsv(path)) {
        if (row.size() < 4 || row[0][0] == '#') continue;
        table[row[0]] = {row[1], {row[2], row[3]}};
    }
    return table;
}

bool WriteFingerprintTable(const std::string& path,
                           const std::map<std::string, RecordedFingerprint>& table) {
    std::ofstream out(path, std::ios::trunc | std::ios::binary);
    out << "# stream\tinput FNV-1a\tzavgen PCM FNV-1a\tzavopt PCM FNV-1a\n";
    for (const auto& [key, r] : table)
        out << key << '\t' << r.input << '\t' << r.pcm[0] << '\t' << r.pcm[1] << '\n';
    return bool(out);
}
