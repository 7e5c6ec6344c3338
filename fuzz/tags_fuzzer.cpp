// SPDX-License-Identifier: BSD-2-Clause
// libFuzzer target: the metadata tags around an elementary stream (ID3v2 in
// front, ID3v1, APEv2, Lyrics3v2 and appended ID3v2 at the end) and the
// search for the first frame behind them, through AudioTrack::Open as
// zavdecode opens a plain file. The first byte says whether the bytes behave
// like a file (size known) or like a pipe (size known once the end is read).
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/tools/memory_stream.h"
#include "tools/host/audio_track.h"
#include "tools/host/id3_tags.h"

using namespace zavdecode;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    const uint64_t n = bytes.size();
    Id3v2TagLength(bytes.data(), bytes.size());

    MemoryStream tags(bytes, data[0] & 1);
    uint64_t begin = std::min(SkipLeadingTags(tags, 0), n);
    if (TrailingTagLength(tags, begin, n) > n - begin) std::abort();

    MemoryStream file(bytes, data[0] & 1);
    std::string error;
    std::unique_ptr<AudioTrack> track = AudioTrack::Open(file, true, &error);
    if (!track) {
        if (error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    if (track->FirstFrame() >= n || track->FirstHeader().frameLength <= 0) std::abort();
    std::optional<uint64_t> end = track->Data().End();
    if (end && *end > n) std::abort();
    track->Index().ExtendToEnd();
    return 0;
}
