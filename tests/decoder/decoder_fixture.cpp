// SPDX-License-Identifier: BSD-2-Clause
#include "tests/decoder/decoder_fixture.h"

#include "audio/decoder/bit_reader.h"
#include "audio/decoder/init_tables.h"
#include "audio/decoder/frame_driver.h"
#include "audio/decoder/frame_header.h"
#include "audio/decoder/layer1.h"
#include "audio/decoder/layer2.h"
#include "tests/decoder/block_synthesis.h"
#include "tests/support/test_synthesis.h"

namespace {

// The payload's bytes as the bit reader's words, big-endian; zeros behind.
void LoadPayload(BitReader* reader, const std::vector<uint8_t>& payload) {
    // The payload bytes are ORed in below and the reader is kept between calls, so the bits of an
    // earlier frame would mix with this one's without the clearing.
    for (int i = 0; i < kBitReaderWords; i++) reader->begin[i] = 0;
    // Byte 0 goes to the top of word 0, shifted by 24; byte 5 goes to word 1, shifted by 16.
    for (size_t i = 0; i < payload.size() && i < size_t(kBitReaderBytes); i++)
        reader->begin[i / 4] |= uint32_t(payload[i]) << (24 - 8 * (i % 4));
    StartPayload(reader, int32_t(payload.size()));
}

// Goes through the packed header word, so that the fields pass the decoder's own splitting; the
// bound then follows from the mode and extension just split.
void ParseHeader(const HeaderFields& h, FrameHeader* header) {
    SplitHeaderWord(HeaderWord(h), header);
    header->bound = BoundForMode(header->mode, header->modeExtension);
}

} // namespace

LayerFrameFixture::LayerFrameFixture() : reader_(CreateBitReader()), records_(new Records()) {
    InitDecoderTables();
}

// The reader is held by a raw pointer that the fixture owns, which is why copying is deleted.
LayerFrameFixture::~LayerFrameFixture() {
    ReleaseBitReader(reader_);
}

int32_t LayerFrameFixture::Decode(const HeaderFields& h, const std::vector<uint8_t>& payload) {
    ParseHeader(h, &header_);
    LoadPayload(reader_, payload);
    const int32_t channels = ChannelCount(header_.mode);
    // Set up anew on each call over the same sample buffer, so a test takes Pcm() before it
    // decodes the next frame.
    output_ = StartSynthesisOutput(&records_->synthesis, channels, records_->samples);
    const FrameContext frame = {
        &header_,
        channels,
        LookupBitRate(header_.version, header_.layerCode, header_.bitRateIndex),
        LookupSampleRate(header_.version, header_.samplingIndex),
        reader_,
        &output_};
    if (LayerNumber(header_.layerCode) == 1)
        DecodeLayerI(frame, &records_->layer1);
    else
        DecodeLayerII(frame, &records_->layer2);
    return BitPosition(reader_);
}

std::vector<int16_t> LayerFrameFixture::Pcm() const {
    const size_t n = size_t(output_.channels) * size_t(output_.samplesPerChannel);
    return std::vector<int16_t>(records_->samples, records_->samples + n);
}

std::vector<uint8_t> LayerIPayload(const LayerIData& d, size_t* bits) {
    BitWriter w;
    for (int sb = 0; sb < d.bound; sb++)
        for (int ch = 0; ch < d.channels; ch++) w.Put(uint32_t(d.allocation[ch][sb]), 4);
    // From the bound up one allocation serves both channels: with two channels and a bound of 8,
    // 16 + 24 = 40 fields of 4 bits are written.
    for (int sb = d.bound; sb < 32; sb++) w.Put(uint32_t(d.allocation[0][sb]), 4);
    for (int sb = 0; sb < 32; sb++)
        for (int ch = 0; ch < d.channels; ch++) {
            // A shared allocation still leaves each channel its own scale factor; an allocation of
            // 0 has none.
            int a = sb < d.bound ? d.allocation[ch][sb] : d.allocation[0][sb];
            if (a) w.Put(uint32_t(d.scaleIndex[ch][sb]), 6);
        }
    // An allocation a stands for codes of a + 1 bits, so 5 gives 6 bits.
    for (int s = 0; s < 12; s++) {
        for (int sb = 0; sb < d.bound; sb++)
            for (int ch = 0; ch < d.channels; ch++)
                if (d.allocation[ch][sb]) w.Put(d.codes[s][ch][sb], d.allocation[ch][sb] + 1);
        for (int sb = d.bound; sb < 32; sb++)
            if (d.allocation[0][sb]) w.Put(d.codes[s][0][sb], d.allocation[0][sb] + 1);
    }
    // Counted before the padding, so that the number covers only the fields written.
    if (bits) *bits = w.BitCount();
    w.PadToByte();
    return w.Take();
}

std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Needs at least one channel, and as many blocks in each as in the first, whose size sets the
// length of the PCM.
std::vector<int16_t> SynthesizeReference(const std::vector<std::vector<std::vector<float>>>& blocks,
                                         int count) {
    const int channels = int(blocks.size());
    const size_t perChannel = blocks[0].size();
    TestSynthesis fresh(channels);
    std::vector<int16_t> pcm(size_t(channels) * perChannel * 32);
    for (int ch = 0; ch < channels; ch++) {
        // Channels interleave: with two, block 1 of channel 1 starts at 1 + 64 = 65.
        int16_t* out = pcm.data() + ch;
        for (size_t k = 0; k < perChannel; k++) {
            float x[32] = {};
            // A short block is filled up with zeros. The copy is needed because SynthesizeBlock
            // overwrites its samples.
            for (size_t n = 0; n < blocks[size_t(ch)][k].size() && n < 32; n++)
                x[n] = blocks[size_t(ch)][k][n];
            SynthesizeBlock(fresh.output, ch, x, out, count);
            out += 32 * channels;
        }
    }
    return pcm;
}
