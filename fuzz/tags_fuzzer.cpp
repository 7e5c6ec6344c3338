// SPDX-License-Identifier: BSD-2-Clause
// libFuzzer target: the metadata tags around an elementary stream (ID3v2 in
// front, ID3v1, APEv2, Lyrics3v2 and appended ID3v2 at the end): where they
// lie, what they say (every field, picture and ReplayGain value, as --info
// reads and prints them and --cover takes the picture), and the search for
// the first frame behind them, through AudioTrack::Open as zavdecode opens a
// plain file. The first byte says whether the bytes behave like a file (size
// known) or like a pipe (size known once the end is read). The same bytes
// also go to each tag reader directly, as a tag of its kind.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/tools/memory_stream.h"
#include "tools/host/audio_track.h"
#include "tools/host/id3_tags.h"
#include "tools/zavdecode/ape_tag.h"
#include "tools/zavdecode/id3v1_tag.h"
#include "tools/zavdecode/id3v2_tag.h"
#include "tools/zavdecode/metadata.h"
#include "tools/zavdecode/metadata_description.h"

using namespace zavdecode;
using namespace zavhost;

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

// Well-formed UTF-8: what every value read from a tag must be.
bool IsUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        const size_t n = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3
                                      : b >= 0xF0 && b <= 0xF4 ? 4
                                                               : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

void CheckTag(const TagContents& t, uint64_t n) {
    for (const std::string& f : t.fields) Check(IsUtf8(f), "a field is not UTF-8");
    for (const Picture& p : t.pictures) {
        Check(p.bytes <= n, "a picture larger than the input");
        Check(p.data.empty() || p.data.size() == p.bytes, "picture data and size differ");
        Check(IsUtf8(p.description) && IsUtf8(p.mime), "a picture's text is not UTF-8");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    const uint64_t n = bytes.size();
    Id3v2TagLength(bytes.data(), bytes.size());

    MemoryStream tags(bytes, data[0] & 1);
    uint64_t begin = std::min(SkipLeadingTags(tags, 0), n);
    if (TrailingTagLength(tags, begin, n) > n - begin) std::abort();

    // The readers on the bytes as one tag of each kind.
    CheckTag(ReadId3v2Tag(bytes.data(), bytes.size(), true), n);
    CheckTag(ReadApeTag(bytes.data(), bytes.size(), true), n);
    if (n >= kId3v1Bytes) CheckTag(ReadId3v1Tag(bytes.data() + n - kId3v1Bytes), n);

    // As --info and --cover read them.
    MemoryStream metadataFile(bytes, data[0] & 1);
    std::vector<TagContents> read = ReadLeadingTags(metadataFile, true);
    const uint64_t audioStart = SkipLeadingTags(metadataFile, 0);
    if (std::optional<uint64_t> size = metadataFile.Size())
        for (TagContents& t : ReadTrailingTags(metadataFile, std::min(audioStart, *size), *size, true))
            read.push_back(std::move(t));
    for (const TagContents& t : read) {
        CheckTag(t, n);
        Check(t.offset < n, "a tag that starts beyond the input");
    }
    const Metadata metadata = MergeTags(std::move(read));
    const std::vector<ReplayGain> gains = AllReplayGain(metadata, std::nullopt);
    Check(IsUtf8(MetadataText(metadata, gains)), "the listing is not UTF-8");
    for (const auto& member : MetadataJson(metadata, gains))
        Check(IsUtf8(member.second), "the JSON is not UTF-8");
    if (const Picture* cover = metadata.FrontCover()) Check(cover->data.size() <= n, "the cover");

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
