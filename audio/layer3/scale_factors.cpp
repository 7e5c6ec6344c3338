// SPDX-License-Identifier: BSD-2-Clause
// Scale factors of MPEG-1 (slen pairs, scfsi sharing between granules) and of
// the lower sampling frequencies (four length groups, intensity positions of
// the right channel in intensity-stereo frames).
#include "audio/decoder/bit_reader.h"
#include "audio/layer3/band_tables.h"
#include "audio/layer3/side_info.h"

namespace {

// A length of 0 reads nothing and gives 0.
inline void ReadValues(BitCursor& c, int* out, int count, int bits) {
    for (int i = 0; i < count; i++) out[i] = int(ReadBits(c, bits));
}

// Long bands 0..20 in four groups, each shared with granule 0 under scfsi.
const int kGroupStart[5] = {0, 6, 11, 16, 21};

} // namespace

int32_t ReadScaleFactors(const Layer3Context& frame, int granule, int channel) {
    BitCursor r = OpenBitCursor(frame.reader);
    Layer3SideInfo& si = *frame.sideInfo;
    const int gc = 2 * granule + channel;
    int* sf = si.scalefactors[gc];
    const int slen1 = SlenTable[si.scalefacCompress[gc] & 15][0];
    const int slen2 = SlenTable[si.scalefacCompress[gc] & 15][1];

    if (si.windowSwitchingFlag[gc] == 1 && si.blockType[gc] == 2) {
        if (si.mixedBlockFlag[gc]) {
            ReadValues(r, sf, 8, slen1);       // long bands 0..7
            ReadValues(r, sf + 8, 9, slen1);   // short bands 3..5
            ReadValues(r, sf + 17, 18, slen2); // short bands 6..11
            sf[35] = sf[36] = sf[37] = 0;
        } else {
            ReadValues(r, sf, 18, slen1);      // short bands 0..5
            ReadValues(r, sf + 18, 18, slen2); // short bands 6..11
            sf[36] = sf[37] = sf[38] = 0;
        }
        CloseBitCursor(frame.reader, r);
        return 0;
    }
    for (int group = 0; group < 4; group++) {
        const int first = kGroupStart[group], last = kGroupStart[group + 1];
        if (granule == 1 && si.scfsi[channel][group]) {
            for (int b = first; b < last; b++) sf[b] = si.scalefactors[channel][b];
        } else {
            ReadValues(r, sf + first, last - first, group < 2 ? slen1 : slen2);
        }
    }
    sf[21] = sf[22] = 0;
    CloseBitCursor(frame.reader, r);
    return 0;
}

int32_t ReadScaleFactorsLsf(const Layer3Context& frame, int channel) {
    BitCursor r = OpenBitCursor(frame.reader);
    Layer3SideInfo& si = *frame.sideInfo;
    const FrameHeader& h = *frame.header;
    const int gc = channel;
    int* sf = si.scalefactors[gc];
    const int sfc = si.scalefacCompress[gc] & 511;

    int kind = 0;
    if (si.windowSwitchingFlag[gc] == 1 && si.blockType[gc] == 2)
        kind = si.mixedBlockFlag[gc] ? 2 : 1;

    // Intensity positions are coded in the right channel of an intensity-stereo
    // frame: joint stereo with the intensity bit of the mode extension.
    const bool intensity = channel == 1 && h.mode == 1 && (h.modeExtension & 1);
    int slen[4] = {0, 0, 0, 0};
    int row = 0;
    if (!intensity) {
        if (sfc < 400) {
            slen[0] = (sfc >> 4) / 5;
            slen[1] = (sfc >> 4) % 5;
            slen[2] = (sfc >> 2) & 3;
            slen[3] = sfc & 3;
            row = 0;
        } else if (sfc < 500) {
            slen[0] = ((sfc - 400) >> 2) / 5;
            slen[1] = ((sfc - 400) >> 2) % 5;
            slen[2] = (sfc - 400) & 3;
            row = 1;
        } else {
            slen[0] = (sfc - 500) / 3;
            slen[1] = (sfc - 500) % 3;
            row = 2;
        }
        si.preflag[gc] = sfc >= 500 ? 1 : 0;
    } else {
        const int half = sfc >> 1; // the low bit is the intensity scale
        if (half < 180) {
            slen[0] = half / 36;
            slen[1] = (half % 36) / 6;
            slen[2] = (half % 36) % 6;
            row = 3;
        } else if (half < 244) {
            slen[0] = ((half - 180) % 64) >> 4;
            slen[1] = ((half - 180) % 16) >> 2;
            slen[2] = (half - 180) % 4;
            row = 4;
        } else if (half < 255) {
            slen[0] = (half - 244) / 3;
            slen[1] = (half - 244) % 3;
            row = 5;
        }
        // half = 255 fits no range: no lengths, row 0, so every value is 0.
        si.preflag[gc] = 0;
    }

    int at = 0;
    int groupEnd[4];
    for (int k = 0; k < 4; k++) {
        const int count = SfbCountTable[row][kind][k];
        ReadValues(r, sf + at, count, slen[k]);
        at += count;
        groupEnd[k] = at;
    }
    CloseBitCursor(frame.reader, r);
    // The top band carries no scale factor.
    if (kind == 0) {
        sf[21] = sf[22] = 0;
    } else {
        const int top = kind == 1 ? 36 : 33;
        sf[top] = sf[top + 1] = sf[top + 2] = 0;
    }

    if (intensity) {
        // The largest value of a field marks a position that is not usable.
        int start = 0;
        for (int k = 0; k < 4; k++) {
            if (slen[k] > 0) {
                const int largest = (1 << slen[k]) - 1;
                for (int i = start; i < groupEnd[k]; i++)
                    if (sf[i] == largest) sf[i] = -largest;
            }
            start = groupEnd[k];
        }
    }
    return 0;
}
