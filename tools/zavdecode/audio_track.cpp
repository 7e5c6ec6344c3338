// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/audio_track.h"

#include <vector>

#include "tools/zavdecode/id3_tags.h"

namespace zavdecode {

// Opens an MPEG audio stream in steps that each need the result of the one before: the leading
// tags are skipped, the first confirmed frame is searched behind them, that frame is read to see
// whether it is an information frame, and the frame index is set up from its offset. Returns null
// with the reason in *error if no frame is found.
std::unique_ptr<AudioTrack> AudioTrack::Open(ByteStream& bytes, bool mayHaveTags,
                                             std::string* error) {
    std::unique_ptr<AudioTrack> track(new AudioTrack(bytes, mayHaveTags));
    uint64_t begin = mayHaveTags ? SkipLeadingTags(bytes, 0) : 0;
    track->leadingTags_ = begin;
    std::optional<uint64_t> first =
        FindConfirmedFrame(track->data_, begin, kProbeLimit, 0, &track->first_);
    if (!first) {
        // Asked first, so that a failed read is not reported as a file without audio.
        if (bytes.Failed())
            *error = "read error: " + bytes.ErrorText();
        else if (track->data_.End() && *track->data_.End() <= begin)
            *error = "no MPEG audio found (no data)";
        else
            *error = "no MPEG audio found in the first megabyte";
        return nullptr;
    }
    track->firstFrame_ = *first;
    std::vector<uint8_t> frame(size_t(track->first_.frameLength));
    size_t got = track->data_.Read(*first, frame.data(), frame.size());
    track->info_ = ParseInfoFrame(frame.data(), got, track->first_);
    track->index_ =
        std::make_unique<FrameIndex>(track->data_, *first, StreamTemplate(track->first_.word));
    // The information frame is no audio of the recording: with it at byte 0 and 417 bytes long,
    // the statistics count from byte 417.
    if (track->info_)
        track->index_->CountStatisticsFrom(*first + uint64_t(track->first_.frameLength));
    return track;
}

} // namespace zavdecode
