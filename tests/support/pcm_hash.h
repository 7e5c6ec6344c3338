// SPDX-License-Identifier: BSD-2-Clause
// Fingerprints of decoded PCM, so that the Windows build's decodes can be
// checked against the native build's: the native test run writes one line per
// fixture to a file in its build folder, and the cross build's run reads it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/test_data.h"

// FNV-1a over each block's channel count, sample count and samples.
uint64_t HashBlocks(const std::vector<DecodedBlock>& blocks);
uint64_t HashBytes(const std::vector<uint8_t>& bytes);
std::string Hex(uint64_t value);

struct PcmFingerprint {
    std::string input; // hash of the stream decoded
    std::string pcm;   // hash of its decode
};
// fixture file -> fingerprint; empty when the file is absent.
std::map<std::string, PcmFingerprint> ReadFingerprints(const std::string& path);
// Adds or replaces entries, keeping the others (a filtered run adds what it ran).
bool MergeFingerprints(const std::string& path, const std::map<std::string, PcmFingerprint>& add);
