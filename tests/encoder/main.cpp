// SPDX-License-Identifier: BSD-2-Clause
// zav_layer1_encoder: a small Layer I encoder for test streams. It has the
// standard analysis filterbank and a plain allocation by signal level, and it
// can force every header choice a decoder has to handle: MPEG-1 or the
// MPEG-2 lower sampling frequencies (by the input's rate), each channel mode,
// a fixed joint-stereo mode extension, and the error check word.
//
//   zav_layer1_encoder [-b kbit/s] [-m s|j|d|m] [-x 0..3] [-p] in.wav out.mp1
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/encoder/analysis_filterbank.h"
#include "tests/encoder/layer1_frame.h"
#include "tests/encoder/stream_format.h"
#include "tests/encoder/wav_input.h"

namespace {

int Usage(const char* why) {
    std::fprintf(
        stderr,
        "zav_layer1_encoder: %s\n"
        "usage: zav_layer1_encoder [-b kbit/s] [-m s|j|d|m] [-x 0..3] [-p] in.wav out.mp1\n"
        "  -b  bit rate in kbit/s (default 192)\n"
        "  -m  stereo, joint stereo, dual channel or mono (default: mono for one\n"
        "      input channel, stereo for two)\n"
        "  -x  joint stereo mode extension: bound 4, 8, 12 or 16 (default 0)\n"
        "  -p  error check word in every frame\n",
        why);
    return 2;
}

bool ParseMode(const char* s, ChannelMode* mode) {
    switch (s[0] && !s[1] ? s[0] : 0) {
    case 's':
        *mode = ChannelMode::Stereo;
        return true;
    case 'j':
        *mode = ChannelMode::JointStereo;
        return true;
    case 'd':
        *mode = ChannelMode::DualChannel;
        return true;
    case 'm':
        *mode = ChannelMode::Mono;
        return true;
    default:
        return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    StreamFormat format;
    int kbps = 192;
    bool modeGiven = false;
    const char* paths[2] = {nullptr, nullptr};
    int pathCount = 0;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        bool hasValue = i + 1 < argc;
        if (!std::strcmp(a, "-b") && hasValue) {
            kbps = std::atoi(argv[++i]);
        } else if (!std::strcmp(a, "-m") && hasValue) {
            if (!ParseMode(argv[++i], &format.mode)) return Usage("unknown mode");
            modeGiven = true;
        } else if (!std::strcmp(a, "-x") && hasValue) {
            format.modeExtension = std::atoi(argv[++i]);
        } else if (!std::strcmp(a, "-p")) {
            format.errorCheck = true;
        } else if (a[0] == '-' && a[1]) {
            return Usage("unknown option");
        } else if (pathCount < 2) {
            paths[pathCount++] = a;
        } else {
            return Usage("too many arguments");
        }
    }
    if (pathCount != 2) return Usage("need an input and an output file");

    PcmInput input;
    std::string error;
    if (!ReadWav(paths[0], &input, &error)) return Usage(error.c_str());
    if (!modeGiven) format.mode = input.channels == 1 ? ChannelMode::Mono : ChannelMode::Stereo;
    if (Channels(format) != input.channels)
        return Usage("the mode's channel count differs from the input's");
    format.sampleRate = input.sampleRate;
    format.bitRate = kbps * 1000;
    const char* formatError = nullptr;
    if (!ResolveFormat(&format, &formatError)) return Usage(formatError);

    std::FILE* out = std::fopen(paths[1], "wb");
    if (!out) return Usage("cannot write the output file");

    const int channels = input.channels;
    const size_t frames = input.samples.size() / size_t(channels);
    AnalysisFilterbank filters[2];
    SlotPacer pacer(format);
    static SubbandBlocks blocks;
    // Frames of 384 samples; the input's last frame is completed with silence.
    for (size_t start = 0; start < frames; start += 384) {
        for (int b = 0; b < 12; b++) {
            for (int ch = 0; ch < channels; ch++) {
                double pcm[32];
                for (int i = 0; i < 32; i++) {
                    size_t n = start + size_t(b) * 32 + size_t(i);
                    pcm[i] = n < frames ? input.samples[n * size_t(channels) + size_t(ch)] : 0.0;
                }
                filters[ch].Process(pcm, blocks.samples[ch][b]);
            }
        }
        bool padding = false;
        int slots = pacer.NextFrameSlots(&padding);
        std::vector<uint8_t> frame = EncodeLayerIFrame(format, blocks, slots, padding);
        if (std::fwrite(frame.data(), 1, frame.size(), out) != frame.size()) {
            std::fclose(out);
            return Usage("write failed");
        }
    }
    return std::fclose(out) == 0 ? 0 : Usage("write failed");
}
