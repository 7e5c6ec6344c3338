// SPDX-License-Identifier: BSD-2-Clause
// Side information of MPEG-1 and lower-sampling-frequency frames, read field
// by field into the interface record.
#include "audio/layer3/side_info.h"

#include "audio/decoder/bit_reader.h"
#include "audio/decoder/input_buffer.h"

namespace {

inline int32_t Bits(BitCursor& c, int n) {
    return int32_t(ReadBits(c, n));
}

// The fields of one granule-channel. Returns false when window switching comes
// with block type 0: the format has no place for that, and the rest of the
// frame's side information keeps the values of the frame before.
bool ReadGranuleChannel(BitCursor& r, Layer3SideInfo& si, int gc, bool lsf) {
    si.part23Length[gc] = Bits(r, 12);
    si.bigValues[gc] = Bits(r, 9);
    si.globalGain[gc] = Bits(r, 8);
    si.scalefacCompress[gc] = Bits(r, lsf ? 9 : 4);
    si.windowSwitchingFlag[gc] = Bits(r, 1);
    if (si.windowSwitchingFlag[gc]) {
        si.blockType[gc] = Bits(r, 2);
        si.mixedBlockFlag[gc] = Bits(r, 1);
        si.tableSelect[gc][0] = Bits(r, 5);
        si.tableSelect[gc][1] = Bits(r, 5);
        for (int w = 0; w < 3; w++) si.subblockGain[gc][w] = Bits(r, 3);
        if (si.blockType[gc] == 0) return false;
        si.region0Count[gc] = (si.blockType[gc] == 2 && si.mixedBlockFlag[gc] == 0) ? 8 : 7;
        si.region1Count[gc] = 20 - si.region0Count[gc];
    } else {
        for (int i = 0; i < 3; i++) si.tableSelect[gc][i] = Bits(r, 5);
        si.region0Count[gc] = Bits(r, 4);
        si.region1Count[gc] = Bits(r, 3);
        si.blockType[gc] = 0;
    }
    if (!lsf) si.preflag[gc] = Bits(r, 1);
    si.scalefacScale[gc] = Bits(r, 1);
    si.count1TableSelect[gc] = Bits(r, 1);
    return true;
}

// Bytes of main data: the part2_3 bits of every granule-channel, rounded up.
int32_t MainDataBytes(const Layer3SideInfo& si, int granules, int channels) {
    int32_t bits = 0;
    for (int g = 0; g < granules; g++)
        for (int c = 0; c < channels; c++) bits += si.part23Length[2 * g + c];
    return (bits + 7) / 8;
}

// The frame's own fields, whose widths differ between MPEG-1 and the lower
// sampling frequencies: main_data_begin (also into the input's history) and
// the private bits.
void ReadFrameFields(BitCursor& r, const Layer3Context& frame, int beginBits, int privateBits) {
    Layer3SideInfo& si = *frame.sideInfo;
    si.mainDataBegin = Bits(r, beginBits);
    SetMainDataBegin(frame.input, si.mainDataBegin);
    si.privateBits = Bits(r, privateBits);
}

} // namespace

int32_t ReadSideInfo(const Layer3Context& frame) {
    BitCursor r = OpenBitCursor(frame.reader);
    Layer3SideInfo& si = *frame.sideInfo;
    const int channels = frame.channels;
    ReadFrameFields(r, frame, 9, channels == 1 ? 5 : 3);
    for (int c = 0; c < channels; c++)
        for (int band = 0; band < 4; band++) si.scfsi[c][band] = Bits(r, 1);
    bool more = true;
    for (int g = 0; g < 2 && more; g++)
        for (int c = 0; c < channels && more; c++)
            more = ReadGranuleChannel(r, si, 2 * g + c, false);
    CloseBitCursor(frame.reader, r);
    return MainDataBytes(si, 2, channels);
}

int32_t ReadSideInfoLsf(const Layer3Context& frame) {
    BitCursor r = OpenBitCursor(frame.reader);
    Layer3SideInfo& si = *frame.sideInfo;
    const int channels = frame.channels;
    ReadFrameFields(r, frame, 8, channels == 1 ? 1 : 2);
    bool more = true;
    for (int c = 0; c < channels && more; c++) more = ReadGranuleChannel(r, si, c, true);
    CloseBitCursor(frame.reader, r);
    return MainDataBytes(si, 1, channels);
}
