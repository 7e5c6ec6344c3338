// SPDX-License-Identifier: BSD-2-Clause
#include "tests/opt/fixed_test_support.h"

#include "audio/decoder/decoder_tables.h"
#include "audio/decoder/synthesis_fixed.h"

std::string PathName(SynthesisPath path) {
    return path == SynthesisPath::kScalar ? "Scalar" : "Sse2";
}

// Ask this before passing kSse2 to RunBlock, which makes no such check itself.
bool PathAvailable(SynthesisPath path) {
    return path == SynthesisPath::kScalar || FixedHasSse2Path();
}

void RunBlock(SynthesisPath path, AudioStream* stream, int channel, const int16_t* x, int count,
              int16_t* out) {
    // Both paths take the same arguments, so a test can compare their output directly.
    if (path == SynthesisPath::kScalar)
        FixedSynthesizeBlockScalar(stream, channel, x, count, out);
    else
        FixedSynthesizeBlockSse2(stream, channel, x, count, out);
}

std::unique_ptr<AudioStream> NewStream(int channels) {
    // The parentheses value-initialise the record; plain new could leave members unset.
    std::unique_ptr<AudioStream> stream(new AudioStream());
    stream->frame.channels = channels;
    return stream;
}

void EnsureTables() {
    InitDecoderTables();
}
