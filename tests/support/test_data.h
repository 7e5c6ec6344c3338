// SPDX-License-Identifier: BSD-2-Clause
// Test data: the shared conformance vectors, encoder-made fixtures, decoding
// a whole byte stream through the public interface, and PCM comparison.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/interface/zav.h"
#include "tools/host/library_loader.h"

// ../shared beside the project (ZAV_SHARED env overrides); empty if absent.
std::string SharedDir();
// Encoder-made fixtures (ZAV_FIXTURES env overrides); empty if absent.
std::string FixtureDir();
// ZAV_REQUIRE_FIXTURES=1: a missing fixture set is a failure, not a skip.
bool FixturesRequired();
bool ReadFile(const std::string& path, std::vector<uint8_t>* out);
std::vector<int16_t> ReadPcm16(const std::string& path);
std::vector<float> ReadFloat32(const std::string& path);
// Lines of a tab-separated file, split into fields.
std::vector<std::vector<std::string>> ReadTsv(const std::string& path);

struct DecodedBlock {
    int channels;
    int sampleRate;
    int bitRate;
    std::vector<int16_t> samples; // interleaved
};

struct DecodeResult {
    int32_t createStatus = 0;
    int32_t finalStatus = 0; // the code that ended the loop
    std::vector<DecodedBlock> blocks;
    std::vector<int32_t> codes; // every non-zero code met (at most a few are kept)
};

// Decodes bytes to the end (-20) through the public interface, with the given
// delivery sizes (empty: 32768). Stops after maxCalls calls.
DecodeResult DecodeBytes(const std::vector<uint8_t>& bytes, std::vector<int32_t> deliverySizes = {},
                         int maxCalls = 1 << 20);

// The same through the functions of a library build that the host layer's
// loader has loaded (zavhost::Library::Api()).
DecodeResult DecodeBytesWith(const zavhost::ZavApi& api, const std::vector<uint8_t>& bytes,
                             std::vector<int32_t> deliverySizes = {}, int maxCalls = 1 << 20);
// DecodeBytes with prepare(stream) called once after the stream's creation.
DecodeResult DecodeBytesPrepared(const std::vector<uint8_t>& bytes, void (*prepare)(AudioStream*));
// A copy of the block a frame record describes.
DecodedBlock CopyBlock(const AudioFrame& frame);
// All blocks' samples concatenated, each block with its own channel count.
std::vector<int16_t> Concatenate(const std::vector<DecodedBlock>& blocks);

struct PcmDifference {
    double rms = 0;
    int maxAbs = 0;
    size_t compared = 0;
};
PcmDifference Compare(const int16_t* a, const int16_t* b, size_t n);
// mpg123's float output at this library's scale: x 32767, rounded to nearest, clipped.
std::vector<int16_t> FloatToLibraryScale(const std::vector<float>& samples);
// The same at the conformance references' scale: x 32768, rounded, clipped to 16 bits.
std::vector<int16_t> FloatToReferenceScale(const std::vector<float>& samples);
