// SPDX-License-Identifier: BSD-2-Clause
#include "tests/layer3/stream_decode.h"

#include "audio/interface/stream.h"
#include "tests/support/fake_source.h"

namespace {

// Decodes a byte stream call by call and tallies what the decoder's header and side information
// hold for each Layer III frame. DecodeStream runs the loop; Count reads the decoder's internal
// state, so it must run right after a successful call, before the next one can change that state.
void Count(const AudioStream* s, BlockStats* stats) {
    const FrameHeader& h = s->decoder.header;
    if (h.layerCode != 1) return;
    const Layer3SideInfo& si = s->decoder.sideInfo;
    const int channels = h.mode == 3 ? 1 : 2;
    const int granules = h.id ? 2 : 1;
    for (int g = 0; g < granules; g++)
        for (int c = 0; c < channels; c++) {
            // Two slots per granule even in mono: mono uses 0 and 2, stereo 0 to 3.
            const int gc = 2 * g + c;
            // Without window switching the block type is ignored and counts as normal.
            const int type = si.windowSwitchingFlag[gc] ? si.blockType[gc] : 0;
            // A mixed block also counts as short below.
            if (si.windowSwitchingFlag[gc] && si.mixedBlockFlag[gc] && type == 2) stats->mixed++;
            switch (type) {
            case 0:
                stats->normal++;
                break;
            case 1:
                stats->start++;
                break;
            case 2:
                stats->shortBlocks++;
                break;
            default:
                stats->stop++;
                break;
            }
        }
    // The extension bits are independent: 3 raises both tallies.
    if (h.mode == 1 && (h.modeExtension & 2)) stats->midSide++;
    if (h.mode == 1 && (h.modeExtension & 1)) stats->intensity++;
    if (si.mainDataBegin > 0) stats->reservoir++;
}

} // namespace

StreamDecode DecodeStream(const std::vector<uint8_t>& bytes, int maxCalls,
                          std::vector<int32_t> deliverySizes, int stallLimit) {
    StreamDecode out;
    FakeSource source(bytes);
    source.deliverySizes = std::move(deliverySizes);
    AudioStream* stream = nullptr;
    out.result.createStatus = zavCreateAudioStream(&stream, source.table());
    if (out.result.createStatus != 0) return out;
    int refusals = 0;
    for (int call = 0; call < maxCalls; call++) {
        AudioFrame* frame = nullptr;
        int32_t status = zavGetNextAudioFrame(stream, &frame);
        // Any other status restarts the run: -14, -14, 0, -14 leaves 1.
        refusals = status == ZAV_STATUS_UNSUPPORTED_STREAM ? refusals + 1 : 0;
        // Breaks before the refusal is stored, so a limit of 3 adds only two codes for that run.
        if (stallLimit > 0 && refusals >= stallLimit) {
            out.stalled = true;
            out.result.finalStatus = status;
            break;
        }
        if (status == 0) {
            out.result.blocks.push_back(CopyBlock(*frame));
            Count(stream, &out.stats);
            continue;
        }
        // The cap bounds the list only; finalStatus still follows later codes.
        if (out.result.codes.size() < 4096) out.result.codes.push_back(status);
        out.result.finalStatus = status;
        if (status == ZAV_STATUS_END_OF_STREAM) break;
    }
    zavDestroyAudioStream(stream);
    return out;
}
