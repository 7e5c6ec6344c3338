// SPDX-License-Identifier: BSD-2-Clause
// Metadata tags around MPEG audio data: ID3v2 at the start, ID3v1, APEv2,
// Lyrics3v2 and appended ID3v2 at the end. Their bytes can look like frame
// headers, so the source keeps them away from the decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/host/byte_stream.h"

namespace zavhost {

constexpr uint64_t kId3v2HeaderBytes = 10;

// Length of the ID3v2 tag whose 10-byte header is at p (header, body and
// footer), or 0 if p does not hold one.
uint64_t Id3v2TagLength(const uint8_t* p, size_t n);

// Offset after the ID3v2 tags that start at offset (files sometimes carry
// several in a row).
uint64_t SkipLeadingTags(ByteStream& stream, uint64_t offset);

// Number of bytes at the end of [begin, end) that belong to trailing tags,
// in any order and number.
uint64_t TrailingTagLength(ByteStream& stream, uint64_t begin, uint64_t end);

enum class TagKind { kId3v2, kId3v1, kApe, kLyrics3 };
// "ID3v2", "ID3v1", "APE", "Lyrics3"
const char* TagName(TagKind kind);
// "an ID3v2 tag of 1200 bytes"
std::string TagText(TagKind kind, uint64_t length);

struct TagSpan {
    TagKind kind;
    uint64_t offset;
    uint64_t length; // as the tag declares it (a leading tag's may reach beyond the data)
};

// The ID3v2 tags that start at offset, in order: what SkipLeadingTags passes.
std::vector<TagSpan> LeadingTags(ByteStream& stream, uint64_t offset);
// The tags at the end of [begin, end), the last one first: what
// TrailingTagLength adds up. A tag is taken only when its start holds what
// its end says (the header of an APEv2 tag that has one, else its first
// item; the header of an appended ID3v2 tag), so that a damaged length
// does not take audio for a tag.
std::vector<TagSpan> TrailingTags(ByteStream& stream, uint64_t begin, uint64_t end);
// Where the frames of the ID3v2 tag of span and the zero bytes after them
// end: the span's end for a tag whose frames and padding fill it, else the
// first byte that is neither (where the audio begins when the tag's size is
// damaged). Unsynchronised tags, whose frame sizes count other bytes, are
// taken as they declare.
uint64_t Id3v2ContentEnd(ByteStream& stream, const TagSpan& span);

// A tag that starts at offset and ends by end, recognised from its start
// (ID3v2, ID3v1, APEv2 with a header, Lyrics3v2): its length, or 0. Joined
// files carry such tags between their frames.
uint64_t TagLengthAt(ByteStream& stream, uint64_t offset, uint64_t end, TagKind* kind);

} // namespace zavhost
