// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/audio_data.h"

#include <algorithm>
#include <vector>

#include "tools/host/id3_tags.h"

namespace zavhost {

// Limits reads to the audio in front of trailing tags and finds frames there. End() stays empty
// until the input's size is known, then keeps its result. Both frame searches go through Read, so
// bytes of a cut-off tag cannot confirm a frame.
std::optional<uint64_t> AudioData::End() {
    if (!end_) {
        std::optional<uint64_t> size = bytes_.Size();
        if (!size) return {};
        tagBytes_ = stripTags_ ? TrailingTagLength(bytes_, 0, *size) : 0;
        end_ = *size - tagBytes_;
    }
    return end_;
}

size_t AudioData::Read(uint64_t offset, uint8_t* destination, size_t n) {
    // Reading ahead may reveal the end of the input, which is why End() is asked again below.
    if (!End() && stripTags_) bytes_.Prefetch(offset + n + kTailReserve);
    if (std::optional<uint64_t> end = End()) {
        if (offset >= *end) return 0;
        // Subtracting avoids the overflow that offset + n could cause; offset is below the end
        // here.
        if (n > *end - offset) n = static_cast<size_t>(*end - offset);
    }
    return bytes_.ReadAt(offset, destination, n);
}

bool ConfirmedFrameAt(AudioData& data, uint64_t offset, uint32_t streamTemplate, MpegHeader* out) {
    uint8_t b[4];
    MpegHeader h;
    if (data.Read(offset, b, 4) != 4 || !ParseMpegHeader(BigEndian32(b), &h)) return false;
    uint32_t own = StreamTemplate(h.word);
    if (streamTemplate && own != streamTemplate) return false;
    uint64_t next = offset + uint64_t(h.frameLength);
    size_t got = data.Read(next, b, 4);
    MpegHeader following;
    // One to three bytes left over confirm nothing: the data must end exactly at next.
    bool confirmed = got == 4 ? ParseMpegHeader(BigEndian32(b), &following) &&
                                    StreamTemplate(following.word) == own
                              : got == 0 && data.End() && *data.End() == next;
    if (confirmed) *out = h;
    return confirmed;
}

std::optional<uint64_t> FindConfirmedFrame(AudioData& data, uint64_t from, uint64_t limit,
                                           uint32_t streamTemplate, MpegHeader* out) {
    std::vector<uint8_t> chunk(64 * 1024);
    uint64_t end = from + limit;
    for (uint64_t at = from; at < end;) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), end - at));
        size_t got = data.Read(at, chunk.data(), want);
        if (got == 0) break;
        for (size_t i = 0; i < got; ++i) {
            // The header is read anew through data, so one that straddles two chunks is still
            // found.
            if (chunk[i] == 0xFF && ConfirmedFrameAt(data, at + i, streamTemplate, out))
                return at + i;
        }
        at += got;
    }
    return {};
}

} // namespace zavhost
