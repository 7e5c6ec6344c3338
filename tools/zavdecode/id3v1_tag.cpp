// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/id3v1_tag.h"

#include <cstring>

#include "tools/zavdecode/genres.h"
#include "tools/zavdecode/tag_text.h"

namespace zavdecode {
namespace {

// A field: up to its first zero byte, without trailing spaces.
std::string Field(const uint8_t* p, size_t n) {
    size_t end = 0;
    while (end < n && p[end]) ++end;
    return TrimmedRight(Latin1ToUtf8(p, end));
}

} // namespace

TagContents ReadId3v1Tag(const uint8_t* p) {
    TagContents tag;
    tag.bytes = kId3v1Bytes;
    tag.fields[kTitle] = Field(p + 3, 30);
    tag.fields[kArtist] = Field(p + 33, 30);
    tag.fields[kAlbum] = Field(p + 63, 30);
    tag.fields[kDate] = Field(p + 93, 4);
    // ID3v1.1: a zero byte, then the track number, end the comment.
    const bool track = p[125] == 0 && p[126] != 0;
    tag.fields[kComment] = Field(p + 97, track ? 28 : 30);
    if (track) tag.fields[kTrack] = std::to_string(p[126]);
    tag.fields[kGenre] = GenreName(p[127]);
    if (tag.fields[kGenre].empty() && p[127] != 255) tag.fields[kGenre] = std::to_string(p[127]);
    tag.kind = track ? "ID3v1.1" : "ID3v1";
    return tag;
}

} // namespace zavdecode
