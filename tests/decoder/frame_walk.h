// SPDX-License-Identifier: BSD-2-Clause
// Walks the frame headers of an MPEG audio byte stream on its own, without the
// library: where each frame starts, how long it is and what its header says.
// The tests use it to align decodes with references, to check what the
// fixture set covers and to predict where delivery boundaries fall.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct FrameInfo {
    size_t offset = 0; // of the first header byte
    int length = 0;    // bytes, header included
    int layer = 0;     // 1, 2 or 3
    bool mpeg1 = true; // false: the MPEG-2 lower sampling frequencies
    bool errorCheck = false;
    int bitRate = 0; // bits per second
    int sampleRate = 0;
    int mode = 0; // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    int modeExtension = 0;
    int channels() const { return mode == 3 ? 1 : 2; }
};

// Frames from the first byte on, one after the other, until the bytes left
// are not a whole frame with a valid header. Free format and the 2.5
// extension end the walk.
std::vector<FrameInfo> WalkFrames(const std::vector<uint8_t>& bytes);

// The Layer II allocation table a frame selects: 'a', 'b', 'c', 'd', or 'L'
// for the lower sampling frequencies; and its number of coded subbands.
char LayerIITable(const FrameInfo& f);
int LayerIISubbandLimit(char table);

// True when the frame carries a Xing, Info or VBRI tag instead of audio.
bool IsInfoFrame(const std::vector<uint8_t>& bytes, const FrameInfo& f);
