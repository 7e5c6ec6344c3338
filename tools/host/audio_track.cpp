// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/audio_track.h"

#include <vector>

#include "tools/host/file_signature.h"
#include "tools/host/id3_tags.h"

namespace zavhost {

namespace {

// Why there is no audio between begin and end: a tag that covers it, if
// one does.
std::string CoveringTagText(ByteStream& bytes, bool mayHaveTags, uint64_t end) {
    if (!mayHaveTags) return {};
    for (const TagSpan& tag : LeadingTags(bytes, 0))
        if (tag.offset + tag.length >= end)
            return TagText(tag.kind, tag.length) + " covers the rest of the file";
    if (std::optional<uint64_t> size = bytes.Size()) {
        std::vector<TagSpan> trailing = TrailingTags(bytes, 0, *size);
        for (const TagSpan& tag : trailing)
            if (tag.offset <= SkipLeadingTags(bytes, 0))
                return TagText(tag.kind, tag.length) + " covers the rest of the file";
    }
    return {};
}

// Free-format frames (bit-rate index 0) have no length in their header; a
// stream of them shows as headers that repeat at one distance.
std::optional<MpegHeader> FindFreeFormat(AudioData& data, uint64_t from, uint64_t limit) {
    std::vector<uint8_t> chunk(size_t(std::min<uint64_t>(limit, 256 * 1024)));
    size_t got = data.Read(from, chunk.data(), chunk.size());
    for (size_t i = 0; i + 4 <= got; ++i) {
        uint32_t word = BigEndian32(&chunk[i]);
        if ((word & 0xFFE0F000u) != 0xFFE00000u) continue; // sync, bit-rate index 0
        MpegHeader h;
        if (!ParseMpegHeader(word | 0x00001000u, &h)) continue; // the rest must be valid
        for (size_t j = i + 4; j + 4 <= got && j < i + 8192; ++j) {
            uint32_t next = BigEndian32(&chunk[j]);
            if (StreamTemplate(next) != StreamTemplate(word) || (next & 0x0000F000u) != 0) continue;
            size_t distance = j - i;
            uint32_t third = j + distance + 4 <= got ? BigEndian32(&chunk[j + distance]) : 0;
            uint32_t thirdPadded =
                j + distance + 5 <= got ? BigEndian32(&chunk[j + distance + 1]) : 0;
            if (StreamTemplate(third) == StreamTemplate(word) ||
                StreamTemplate(thirdPadded) == StreamTemplate(word))
                return h;
            break;
        }
    }
    return {};
}

} // namespace

std::unique_ptr<AudioTrack> AudioTrack::Open(ByteStream& bytes, bool mayHaveTags,
                                             std::string* error) {
    std::unique_ptr<AudioTrack> track(new AudioTrack(bytes, mayHaveTags));
    uint64_t begin = mayHaveTags ? SkipLeadingTags(bytes, 0) : 0;
    if (begin > 0) {
        // A damaged size may make the last tag claim the start of the audio:
        // audio that starts where its frames and padding end begins there.
        const uint64_t contentEnd = Id3v2ContentEnd(bytes, LeadingTags(bytes, 0).back());
        MpegHeader h;
        if (contentEnd < begin && ConfirmedFrameAt(track->data_, contentEnd, 0, &h))
            begin = contentEnd;
    }
    track->leadingTags_ = begin;
    std::optional<uint64_t> first =
        FindConfirmedFrame(track->data_, begin, kProbeLimit, 0, &track->first_);
    if (!first && begin > 0) {
        // A damaged length may make a tag claim the audio behind it: the
        // audio is looked for again from the end of the last tag's header.
        const std::vector<TagSpan> leading = LeadingTags(bytes, 0);
        first = FindConfirmedFrame(track->data_, leading.back().offset + kId3v2HeaderBytes,
                                   kProbeLimit, 0, &track->first_);
        if (first) track->leadingTags_ = *first;
    }
    if (!first) {
        std::optional<uint64_t> end = track->data_.End();
        std::optional<MpegHeader> free;
        if (bytes.Failed()) {
            *error = "read error: " + bytes.ErrorText();
        } else if (end && *end <= begin) {
            std::string tag = CoveringTagText(bytes, mayHaveTags, *end);
            *error = tag.empty() ? "no MPEG audio found (no data)" : tag;
        } else if ((free = FindFreeFormat(track->data_, begin, kProbeLimit))) {
            *error = "a free-format stream (" + VersionName(free->version) + " " +
                     LayerName(free->layer) + ", " + std::to_string(free->sampleRate) +
                     " Hz, a bit rate that its headers do not give), which this decoder does "
                     "not support";
        } else {
            uint8_t head[64];
            const std::string kind =
                KnownFormatName(head, track->data_.Read(begin, head, sizeof head));
            *error = kind.empty() ? "no MPEG audio found in the first megabyte"
                                  : kind + ", not MPEG audio";
        }
        return nullptr;
    }
    track->firstFrame_ = *first;
    std::vector<uint8_t> frame(size_t(track->first_.frameLength));
    size_t got = track->data_.Read(*first, frame.data(), frame.size());
    track->info_ = ParseInfoFrame(frame.data(), got, track->first_);
    track->index_ =
        std::make_unique<FrameIndex>(track->data_, *first, StreamTemplate(track->first_.word));
    if (track->info_)
        track->index_->CountStatisticsFrom(*first + uint64_t(track->first_.frameLength));
    return track;
}

std::optional<InfoFrame> AudioTrack::InformationFrameAt(uint64_t offset, int* samplesPerFrame) {
    if (offset == firstFrame_) {
        *samplesPerFrame = first_.samplesPerFrame;
        return info_;
    }
    uint8_t bytes[kInfoFrameBytes];
    size_t got = data_.Read(offset, bytes, kInfoTagProbeBytes);
    MpegHeader h;
    if (got < 4 || !ParseMpegHeader(BigEndian32(bytes), &h) || !HasInfoFrameTag(bytes, got, h))
        return std::nullopt;
    got = data_.Read(offset, bytes, sizeof bytes);
    *samplesPerFrame = h.samplesPerFrame;
    return ParseInfoFrame(bytes, got, h);
}

} // namespace zavhost
