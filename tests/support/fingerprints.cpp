// SPDX-License-Identifier: BSD-2-Clause
#include "tests/support/fingerprints.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>

#include "tools/host/pcm_hash.h"

// Turns decoded blocks and raw bytes into 64-bit hashes, and keeps their text forms in a
// tab-separated table. The table is read into a map and written back in key order, under a comment
// line that the reader skips.
uint64_t HashBlocks(const std::vector<DecodedBlock>& blocks) {
    zavhost::PcmHash hash;
    for (const DecodedBlock& b : blocks)
        hash.AddBlock(b.channels, b.samples.data(), b.samples.size());
    return hash.Value();
}

uint64_t HashBytes(const std::vector<uint8_t>& bytes) {
    zavhost::PcmHash hash;
    hash.AddBytes(bytes.data(), bytes.size());
    return hash.Value();
}

std::string Hex(uint64_t value) {
    // Sixteen zero-padded digits and the terminator, so equal hashes always give equal text.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

std::map<std::string, RecordedFingerprint> ReadFingerprintTable(const std::string& path) {
    std::map<std::string, RecordedFingerprint> table;
    for (const std::vector<std::string>& row : ReadTsv(path)) {
        if (row.size() < 4 || row[0][0] == '#') continue;
        // When a key occurs twice, the later row wins; fields past the fourth are ignored.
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
