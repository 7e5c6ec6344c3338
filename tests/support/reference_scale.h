// SPDX-License-Identifier: BSD-2-Clause
// The floating-point build's decode at the conformance references' scale:
// the window scaled by 32768 instead of 32767, given to the stream as its own
// table (the process table stays as it is).
#pragma once

#include <vector>

#include "audio/decoder/synthesis/synthesis_tables.h"
#include "audio/interface/stream.h"
#include "tests/support/test_data.h"

inline const double* ReferenceScaleWindow() {
    static const std::vector<double> window = [] {
        std::vector<double> w(512);
        for (int i = 0; i < 512; i++)
            w[i] = float(double(SynthesisWindowCoefficients[i]) * 32768.0);
        return w;
    }();
    return window.data();
}

inline DecodeResult DecodeAtReferenceScale(const std::vector<uint8_t>& bytes) {
    return DecodeBytesPrepared(
        bytes, [](AudioStream* s) { s->decoder.synthesis.window = ReferenceScaleWindow(); });
}
