// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/metadata.h"

#include <algorithm>

#include "tools/host/id3_tags.h"
#include "tools/zavdecode/ape_tag.h"
#include "tools/zavdecode/id3v1_tag.h"
#include "tools/zavdecode/id3v2_tag.h"

namespace zavdecode {

using zavhost::ByteStream;
using zavhost::LeadingTags;
using zavhost::TagKind;
using zavhost::TagSpan;
using zavhost::TrailingTags;

namespace {

// A tag's bytes, as many of them as the input has; read in pieces, so that
// a length that a damaged header claims costs no more than the input.
std::vector<uint8_t> ReadSpan(ByteStream& bytes, uint64_t offset, uint64_t length) {
    // If a header claims 3 GB and the input holds 100 more bytes, the first round grows the buffer
    // to 1 MiB, gets 100 bytes, shrinks to 100 and stops.
    constexpr size_t kPiece = 1 << 20;
    std::vector<uint8_t> data;
    while (data.size() < length) {
        // The minimum is taken in 64 bits, so the cast to size_t sees at most kPiece and cannot
        // cut a large length.
        const size_t want = size_t(std::min<uint64_t>(kPiece, length - data.size()));
        const size_t before = data.size();
        data.resize(before + want);
        const size_t got = bytes.ReadAt(offset + before, data.data() + before, want);
        // Trimming to what was read keeps data.size() equal to the real byte count, which
        // ReadSpanTag relies on to notice a tag that is cut short.
        data.resize(before + got);
        if (got < want) break;
    }
    return data;
}

// Reads the span and hands it to the reader for its kind. Whatever is neither ID3v2 nor APE is
// taken for ID3v1, whose reader gets no length; hence the test for the exact size first. A short
// one comes back damaged, with an empty kind and no fields.
TagContents ReadSpanTag(ByteStream& bytes, const TagSpan& span, bool keepPictureData) {
    const std::vector<uint8_t> data = ReadSpan(bytes, span.offset, span.length);
    TagContents tag;
    if (span.kind == TagKind::kId3v2)
        tag = ReadId3v2Tag(data.data(), data.size(), keepPictureData);
    else if (span.kind == TagKind::kApe)
        tag = ReadApeTag(data.data(), data.size(), keepPictureData);
    else if (data.size() == kId3v1Bytes)
        tag = ReadId3v1Tag(data.data());
    else
        tag.damaged = true;
    // Set last, because the readers' results replace the whole of tag and they see only the bytes,
    // not where these lie in the file.
    tag.offset = span.offset;
    return tag;
}

// Order of preference for MergeTags, lower first, by the start of the kind: "ID3v2.3" gives 0,
// "APEv2" 1, and "ID3v1.1" or an empty kind 2.
int Rank(const TagContents& tag) {
    return tag.kind.compare(0, 5, "ID3v2") == 0 ? 0 : tag.kind.compare(0, 3, "APE") == 0 ? 1 : 2;
}

} // namespace

// The strings stand in the order of the TagField enumerators. A field added there needs its string
// at the same place in both tables, or the lookup returns the wrong word or a null pointer;
// kTagFieldCount itself is not a valid argument.
const char* TagFieldKey(TagField field) {
    static const char* const keys[kTagFieldCount] = {
        "title", "artist", "album", "album_artist", "track", "disc", "date", "genre", "comment"};
    return keys[field];
}

const char* TagFieldName(TagField field) {
    static const char* const names[kTagFieldCount] = {
        "title", "artist", "album", "album artist", "track", "disc", "date", "genre", "comment"};
    return names[field];
}

std::string PictureTypeName(int type) {
    // The index is the ID3v2 picture type, from 0 to 20, so the order must not change. Numbers
    // outside the table, which a tag may hold, come out as "type 21".
    static const char* const names[] = {"other",
                                        "file icon",
                                        "other file icon",
                                        "front cover",
                                        "back cover",
                                        "leaflet page",
                                        "media",
                                        "lead artist",
                                        "artist",
                                        "conductor",
                                        "band",
                                        "composer",
                                        "lyricist",
                                        "recording location",
                                        "during recording",
                                        "during performance",
                                        "screen capture",
                                        "bright coloured fish",
                                        "illustration",
                                        "band logo",
                                        "publisher logo"};
    if (type >= 0 && type < int(sizeof names / sizeof names[0])) return names[type];
    return "type " + std::to_string(type);
}

// The result points into pictures and is good only while that vector is unchanged. It is null
// without pictures, and also for, say, two pictures of types 4 and 5, where nothing marks one as
// the front.
const Picture* Metadata::FrontCover() const {
    for (const Picture& p : pictures)
        if (p.type == 3) return &p;
    if (pictures.size() == 1) return &pictures.front();
    for (const Picture& p : pictures)
        if (p.type == 0) return &p;
    return nullptr;
}

std::vector<TagContents> ReadLeadingTags(ByteStream& bytes, bool keepPictureData) {
    std::vector<TagContents> tags;
    for (const TagSpan& span : LeadingTags(bytes, 0))
        tags.push_back(ReadSpanTag(bytes, span, keepPictureData));
    return tags;
}

std::vector<TagContents> ReadTrailingTags(ByteStream& bytes, uint64_t begin, uint64_t end,
                                          bool keepPictureData) {
    std::vector<TagContents> tags;
    // Lyrics3 has to be left out here, as ReadSpanTag would treat it as an ID3v1 tag.
    for (const TagSpan& span : TrailingTags(bytes, begin, end))
        if (span.kind != TagKind::kLyrics3) tags.push_back(ReadSpanTag(bytes, span, keepPictureData));
    return tags;
}

Metadata MergeTags(std::vector<TagContents> tags) {
    Metadata m;
    m.tags = std::move(tags);
    // ReadTrailingTags lists the last tag first, so the caller's order need not be that of the
    // file.
    std::stable_sort(m.tags.begin(), m.tags.end(),
                     [](const TagContents& a, const TagContents& b) { return a.offset < b.offset; });
    // Pointers into m.tags: from here on that vector must be neither sorted nor resized.
    std::vector<const TagContents*> order;
    for (const TagContents& t : m.tags) order.push_back(&t);
    // The sort is stable, so tags of equal rank stay in file order. With ID3v2 at 0, APEv2 at
    // 8000, ID3v2 at 8500 and ID3v1 at 9000, the order becomes 0, 8500, 8000, 9000.
    std::stable_sort(order.begin(), order.end(),
                     [](const TagContents* a, const TagContents* b) { return Rank(*a) < Rank(*b); });
    // Each field is settled on its own, so a title may come from ID3v2 and the genre from APE. An
    // empty string counts as not given and leaves the field to a later tag.
    for (const TagContents* t : order)
        for (int f = 0; f < kTagFieldCount; ++f)
            if (!m.fields[size_t(f)] && !t->fields[size_t(f)].empty())
                m.fields[size_t(f)] = Metadata::Value{t->fields[size_t(f)], t->kind};
    // Pictures and gains are all kept, in file order rather than by rank, since nothing here
    // chooses between them.
    for (const TagContents& t : m.tags) {
        m.pictures.insert(m.pictures.end(), t.pictures.begin(), t.pictures.end());
        if (t.replayGain.Any()) {
            m.replayGain.push_back(t.replayGain);
            m.replayGain.back().from = t.kind;
        }
    }
    return m;
}

} // namespace zavdecode
