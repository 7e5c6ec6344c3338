// SPDX-License-Identifier: BSD-2-Clause
// libFuzzer target: the information frame at the start of a Layer III stream
// (Xing/Info with the LAME tag, VBRI), parsed from a frame that starts with a
// header of its own or, when the input does not, behind a header of any
// version, mode and protection chosen by its first byte; then through
// AudioTrack::Open as zavdecode meets it. The seek tables it yields map every
// fraction into [0, 1].
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/tools/memory_stream.h"
#include "tools/host/audio_track.h"
#include "tools/host/xing_header.h"

using namespace zavhost;

namespace {

// Layer III headers: MPEG-1, MPEG-2 and 2.5; stereo, joint stereo and mono;
// with and without the error check word; free format and a forbidden index
// among them.
const uint32_t kHeaders[] = {0xFFFB9064, 0xFFFA9064, 0xFFFB90C4, 0xFFFBE044, 0xFFFB10C4,
                             0xFFF39064, 0xFFF290C4, 0xFFF340C4, 0xFFE39064, 0xFFE280C4,
                             0xFFFB0064, 0xFFFBF064, 0xFFFB9C64, 0xFFFD9064};

bool InUnitRange(double v) {
    return v >= 0.0 && v <= 1.0;
}

// An empty table is the identity; a table from the stream stays in [0, 1].
void CheckTable(const SeekTable& table) {
    if (table.Empty()) return;
    static const double kFractions[] = {-1.0, 0.0, 1e-9, 0.01, 0.25, 0.5, 0.999, 1.0, 2.0};
    for (double f : kFractions)
        if (!InUnitRange(table.ByteFractionAt(f)) || !InUnitRange(table.TimeFractionAt(f)))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    MpegHeader h;
    std::vector<uint8_t> frame(data, data + size);
    if (size < 4 || !ParseMpegHeader(BigEndian32(data), &h) || h.layer != 3) {
        uint32_t word = kHeaders[data[0] % (sizeof kHeaders / sizeof kHeaders[0])];
        frame = {uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)};
        frame.insert(frame.end(), data + 1, data + size);
    }

    if (ParseMpegHeader(BigEndian32(frame.data()), &h)) {
        std::optional<InfoFrame> info = ParseInfoFrame(frame.data(), frame.size(), h);
        if (info) CheckTable(info->toc);
    }

    MemoryStream file(frame);
    std::string error;
    std::unique_ptr<AudioTrack> track = AudioTrack::Open(file, true, &error);
    if (track && track->Info()) CheckTable(track->Info()->toc);
    return 0;
}
