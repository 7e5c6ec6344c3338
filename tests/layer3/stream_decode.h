// SPDX-License-Identifier: BSD-2-Clause
// Whole-stream decoding for the Layer III stream tests: the blocks through
// the public interface, what the side information of each frame held, PCM
// fingerprints shared between the native and the Windows runs, and the
// fixture manifest's Layer III rows.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/pcm_hash.h"
#include "tests/support/test_data.h"

// Granule-channels by block kind, over a whole stream.
struct BlockStats {
    int64_t normal = 0, start = 0, shortBlocks = 0, stop = 0, mixed = 0;
    int64_t midSide = 0, intensity = 0; // joint-stereo frames with each tool
    int64_t reservoir = 0;              // frames with main_data_begin above 0
};

struct StreamDecode {
    DecodeResult result;
    BlockStats stats;
    bool stalled = false; // stopped after stallLimit refusals (-14) in a row
};

// Decodes to the end of the stream (-20) or maxCalls calls, in 32768-byte
// deliveries unless sizes are given. With a stall limit, that many -14 in a
// row end the decode too.
StreamDecode DecodeStream(const std::vector<uint8_t>& bytes, int maxCalls = 1 << 20,
                          std::vector<int32_t> deliverySizes = {}, int stallLimit = 0);

// name -> "input-hash pcm-hash"; the native run writes, the cross run reads.
std::map<std::string, std::string> ReadFingerprintFile(const std::string& path);
bool MergeFingerprintFile(const std::string& path, const std::map<std::string, std::string>& add);
std::string Fingerprint(const std::vector<uint8_t>& input, const std::vector<DecodedBlock>& blocks);

struct Layer3Fixture {
    std::string file, mode, reference, notes; // paths relative to FixtureDir()
    int rate = 0;
};
// The manifest's Layer III rows; empty without a manifest.
std::vector<Layer3Fixture> Layer3Fixtures();

// Keeps the fingerprint of a decode. The native run writes every kept one to
// its build folder at the end; the cross build's run checks each against the
// native one (a missing native entry fails only when fixtures are required).
void CheckFingerprint(const std::string& name, const std::string& fingerprint);
