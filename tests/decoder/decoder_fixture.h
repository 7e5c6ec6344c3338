// SPDX-License-Identifier: BSD-2-Clause
// Helpers for the decoder tests: frames written field by field, a payload
// handed straight to a layer decoder, and PCM synthesised directly from
// known subband samples for comparison. (A stream to decode through is
// tests/support/test_stream.h.)
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/interface/stream.h"
#include "tests/support/bit_writer.h"

// A Layer I or II frame without a stream: a header, a bit reader, both layer
// states and a synthesis of its own, and the frame's sample buffer.
class LayerFrameFixture {
  public:
    LayerFrameFixture();
    ~LayerFrameFixture();
    LayerFrameFixture(const LayerFrameFixture&) = delete;
    LayerFrameFixture& operator=(const LayerFrameFixture&) = delete;

    // Parses h into the header with its bound, as the frame driver does,
    // loads payload (what follows the error check word) into the bit reader
    // and runs DecodeLayerI or DecodeLayerII by h's layer on their context.
    // Returns the number of payload bits read.
    int32_t Decode(const HeaderFields& h, const std::vector<uint8_t>& payload);

    const LayerIState& layer1() const { return records_->layer1; }
    const LayerIIState& layer2() const { return records_->layer2; }
    const SynthesisState& synthesis() const { return records_->synthesis; }
    // The output as the frame left it: cursors, stride, samples written.
    const SynthesisOutput& output() const { return output_; }
    const int16_t* samples() const { return records_->samples; }
    // The frame's interleaved PCM.
    std::vector<int16_t> Pcm() const;

  private:
    struct Records {
        LayerIState layer1;
        LayerIIState layer2;
        SynthesisState synthesis;
        int16_t samples[2 * 1152];
    };
    FrameHeader header_ = {};
    BitReader* reader_;
    std::unique_ptr<Records> records_;
    SynthesisOutput output_ = {};
};

// The fields of a Layer I frame's audio data, written in bitstream order by
// LayerIPayload: allocations (shared above the bound), scale factors of the
// allocated subbands, then 12 blocks of sample codes.
struct LayerIData {
    int channels = 2;
    int bound = 32;
    int allocation[2][32] = {};
    int scaleIndex[2][32] = {};
    uint32_t codes[12][2][32] = {}; // above the bound only codes[..][0][..] is written
};
std::vector<uint8_t> LayerIPayload(const LayerIData& d, size_t* bits = nullptr);

// Frames concatenated.
std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& parts);

// Synthesises blocks of subband samples on a fresh synthesis, block after block
// and channel after channel as the layer decoders hand them over, and
// returns the interleaved PCM. blocks[ch][k] is block k of channel ch; count
// is the number of leading subbands filled.
std::vector<int16_t> SynthesizeReference(const std::vector<std::vector<std::vector<float>>>& blocks,
                                         int count);
