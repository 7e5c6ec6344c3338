// SPDX-License-Identifier: BSD-2-Clause
// What the tags of a file say about its audio: the usual fields, embedded
// pictures and ReplayGain, each value with the tag it came from. A file may
// carry several tags (ID3v2 in front, APEv2 and ID3v1 at the end, an ID3v2
// appended); where they disagree, ID3v2 goes first, then APEv2, then
// ID3v1 (whose fields are cut to 30 bytes).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/host/byte_stream.h"

namespace zavdecode {

enum TagField {
    kTitle,
    kArtist,
    kAlbum,
    kAlbumArtist,
    kTrack,
    kDisc,
    kDate,
    kGenre,
    kComment,
    kTagFieldCount
};
// "title", "album_artist", ...: the JSON keys.
const char* TagFieldKey(TagField field);
// "title", "album artist", ...: the words of the text listing.
const char* TagFieldName(TagField field);

struct Picture {
    int type = 0;          // as ID3v2 numbers them: 3 front cover, 4 back cover, ...
    std::string mime;      // "image/jpeg"; empty if the tag does not say and the data does not tell
    std::string description;
    uint64_t bytes = 0;    // of the image data
    std::string from;      // the tag it is in: "ID3v2.3", "APEv2"
    std::vector<uint8_t> data; // only when asked for
};
// "front cover", "back cover", "other", ...
std::string PictureTypeName(int type);

struct ReplayGain {
    std::string from; // "ID3v2.4", "APEv2", "LAME tag"
    std::optional<double> trackGain, trackPeak, albumGain, albumPeak; // dB; 1.0 full scale
    bool Any() const { return trackGain || trackPeak || albumGain || albumPeak; }
};

// One tag as read.
struct TagContents {
    std::string kind;    // "ID3v2.2", "ID3v2.3", "ID3v2.4", "ID3v1", "ID3v1.1", "APEv1", "APEv2"
    uint64_t offset = 0; // in the file
    uint64_t bytes = 0;
    bool damaged = false; // something in it could not be read; the rest was
    std::array<std::string, kTagFieldCount> fields; // empty: not given
    std::vector<Picture> pictures;
    ReplayGain replayGain;
};

struct Metadata {
    struct Value {
        std::string text;
        std::string from;
    };
    std::vector<TagContents> tags; // in the order of the file
    std::array<std::optional<Value>, kTagFieldCount> fields;
    std::vector<Picture> pictures;
    std::vector<ReplayGain> replayGain; // one per tag that gives any
    bool Empty() const { return tags.empty(); }
    // The front cover: the picture of type 3, or else the only picture, or
    // else the first one of type 0 ("other", which many taggers write).
    const Picture* FrontCover() const;
};

// The tags that start at offset 0 of bytes, one after another.
std::vector<TagContents> ReadLeadingTags(zavhost::ByteStream& bytes, bool keepPictureData);
// The tags at the end of [begin, end) (Lyrics3 is stepped over), the last
// one in the file first.
std::vector<TagContents> ReadTrailingTags(zavhost::ByteStream& bytes, uint64_t begin, uint64_t end,
                                          bool keepPictureData);
// The fields, pictures and ReplayGain of the tags, each field from the
// first tag that has it, ID3v2 before APE before ID3v1 (and the tags in
// the order of the file).
Metadata MergeTags(std::vector<TagContents> tags);

} // namespace zavdecode
