// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/ape_tag.h"

#include <cstring>

#include "tools/zavdecode/replay_gain.h"
#include "tools/zavdecode/tag_text.h"

namespace zavdecode {
namespace {

// Turns the bytes of an APE tag into a TagContents. ReadApeTag starts from the footer at the end
// of the buffer, which gives the version, the number of items and whether a header stands in
// front, then walks the items forwards. Binary items whose key names a cover become pictures; text
// items are offered to NoteReplayGain first and then to the fields. Keys are lowered before they
// are looked up, so both key tables must stay in lower case. A malformed item marks the tag as
// damaged and ends the walk, and what was read before it is kept.
constexpr size_t kBlock = 32; // header or footer

uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(const std::string& text) {
    std::string out;
    for (char c : text) out += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

struct KeyField {
    const char* key; // in lower case
    TagField field;
};
// Several keys may lead to one field, as "year" and "date" do; the item that comes first in the
// tag then fills it.
const KeyField kKeys[] = {{"title", kTitle},        {"artist", kArtist},
                          {"album", kAlbum},        {"album artist", kAlbumArtist},
                          {"albumartist", kAlbumArtist}, {"track", kTrack},
                          {"disc", kDisc},          {"year", kDate},
                          {"date", kDate},          {"genre", kGenre},
                          {"comment", kComment}};

// The picture types of the cover art keys.
struct CoverKey {
    const char* key;
    int type;
};
const CoverKey kCoverKeys[] = {{"cover art (front)", 3}, {"cover art (back)", 4},
                               {"cover art (other)", 0}, {"cover art (media)", 6},
                               {"cover art (artist)", 8}, {"cover art (icon)", 1}};

// Goes by the first bytes of the image; each length test stands before its comparison so that
// nothing past n is read. Empty if no signature fits.
std::string MimeOfImage(const uint8_t* p, size_t n) {
    if (n >= 3 && std::memcmp(p, "\xff\xd8\xff", 3) == 0) return "image/jpeg";
    if (n >= 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0) return "image/png";
    if (n >= 4 && std::memcmp(p, "GIF8", 4) == 0) return "image/gif";
    if (n >= 2 && std::memcmp(p, "BM", 2) == 0) return "image/bmp";
    if (n >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WEBP", 4) == 0)
        return "image/webp";
    return {};
}

} // namespace

TagContents ReadApeTag(const uint8_t* p, size_t n, bool keepPictureData) {
    TagContents tag;
    tag.bytes = n;
    tag.kind = "APEv2";
    // The length is tested first, as p + n - kBlock would otherwise point in front of the buffer.
    if (n < kBlock || std::memcmp(p + n - kBlock, "APETAGEX", 8) != 0) {
        tag.damaged = true;
        return tag;
    }
    const uint8_t* footer = p + n - kBlock;
    if (LittleEndian32(footer + 8) < 2000) tag.kind = "APEv1";
    const uint32_t count = LittleEndian32(footer + 16);
    const bool hasHeader = (LittleEndian32(footer + 20) & 0x80000000u) != 0;
    const size_t itemsStart = hasHeader ? kBlock : 0;
    const size_t itemsEnd = n - kBlock;
    size_t at = itemsStart;
    // The count comes from the file, so the second condition keeps the walk inside the items: 8
    // bytes of size and flags and at least one of the key must fit. With n = 100 and no header,
    // itemsEnd is 68 and an item must start before 60.
    for (uint32_t i = 0; i < count && at + 8 < itemsEnd; ++i) {
        const size_t size = LittleEndian32(p + at);
        const uint32_t flags = LittleEndian32(p + at + 4);
        size_t keyEnd = at + 8;
        while (keyEnd < itemsEnd && p[keyEnd] >= 0x20 && p[keyEnd] <= 0x7E) ++keyEnd;
        // keyEnd is known to be below itemsEnd when the size is compared, so the subtraction
        // cannot wrap, whereas adding a huge size to keyEnd might.
        if (keyEnd >= itemsEnd || p[keyEnd] != 0 || keyEnd == at + 8 ||
            size > itemsEnd - keyEnd - 1) {
            tag.damaged = true;
            break;
        }
        const std::string key = Lower(std::string(p + at + 8, p + keyEnd));
        const uint8_t* value = p + keyEnd + 1;
        // Moved on before the type is looked at, so that each continue below leaves at on the next
        // item.
        at = keyEnd + 1 + size;
        // Flags of 2 give 2 >> 1 & 3 = 1, a binary item.
        const int type = int(flags >> 1 & 3); // 0 text, 1 binary, 2 a link
        if (type == 1) {
            for (const CoverKey& c : kCoverKeys) {
                if (key != c.key) continue;
                // A file name, a zero byte, the image.
                size_t name = 0;
                while (name < size && value[name]) ++name;
                // Without a zero byte the whole value is taken for the image and the description
                // stays empty.
                const size_t start = name < size ? name + 1 : 0;
                Picture picture;
                picture.type = c.type;
                picture.description = ValidUtf8(value, name < size ? name : 0);
                picture.mime = MimeOfImage(value + start, size - start);
                picture.bytes = size - start;
                picture.from = tag.kind;
                if (keepPictureData) picture.data.assign(value + start, value + size);
                tag.pictures.push_back(std::move(picture));
            }
            continue;
        }
        if (type != 0) continue;
        // Several values apart by zero bytes.
        std::string text;
        // "A", zero, "B" (size 3) becomes "A; B": s goes 0, 2, 4. Empty values add no separator.
        for (size_t s = 0; s < size;) {
            size_t e = s;
            while (e < size && value[e]) ++e;
            if (e > s) text += (text.empty() ? "" : "; ") + ValidUtf8(value + s, e - s);
            s = e + 1;
        }
        if (NoteReplayGain(key, text, &tag.replayGain)) continue;
        for (const KeyField& k : kKeys)
            if (key == k.key && tag.fields[k.field].empty()) tag.fields[k.field] = text;
    }
    return tag;
}

} // namespace zavdecode
