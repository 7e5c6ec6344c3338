// SPDX-License-Identifier: BSD-2-Clause
// Fingerprints of decoded PCM (the host layer's PcmHash) and the table that
// records them for every stream the tests know, one column per library
// build: every platform and processor path must decode what the table holds.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/test_data.h"

// Each block's channel count, sample count and samples, in order.
uint64_t HashBlocks(const std::vector<DecodedBlock>& blocks);
uint64_t HashBytes(const std::vector<uint8_t>& bytes);
std::string Hex(uint64_t value);

struct RecordedFingerprint {
    std::string input;  // hash of the stream's bytes
    std::string pcm[2]; // hash of its decode by zavgen, by zavopt ("-": not recorded)
};
// Stream key (group/name) -> its fingerprints; lines: key, input hash, zavgen
// PCM, zavopt PCM; lines starting with # are comments. Empty when absent.
std::map<std::string, RecordedFingerprint> ReadFingerprintTable(const std::string& path);
bool WriteFingerprintTable(const std::string& path,
                           const std::map<std::string, RecordedFingerprint>& table);
