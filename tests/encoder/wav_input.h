// SPDX-License-Identifier: BSD-2-Clause
// 16-bit PCM WAV input, as sox writes it.
#pragma once

#include <string>
#include <vector>

struct PcmInput {
    int sampleRate = 0;
    int channels = 0;
    std::vector<double> samples; // interleaved, full scale 1.0
};

// False with a message for anything but 16-bit integer PCM with 1 or 2 channels.
bool ReadWav(const std::string& path, PcmInput* out, std::string* error);
