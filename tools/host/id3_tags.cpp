// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/id3_tags.h"

#include <algorithm>
#include <cstring>

namespace zavhost {
namespace {

// Finds ID3, APE and Lyrics3 tags by their markers and sizes, so that tag bytes can be told from
// audio. LeadingTags goes forward through ID3v2 tags, TrailingTags works backward from the end
// through all four kinds, and TagLengthAt measures one tag at a given place. The latter two accept
// only lengths that fit the given range, while a leading tag is taken at its stated size.
// Id3v2ContentEnd looks inside a tag already found, for data that begins in its padding. Nothing
// is kept between calls.
uint32_t SyncSafe(const uint8_t* p) {
    return uint32_t(p[0]) << 21 | uint32_t(p[1]) << 14 | uint32_t(p[2]) << 7 | p[3];
}

// In a sync-safe size each byte carries 7 bits, so a set top bit rules it out; 00 00 02 01 reads
// as 2 * 128 + 1 = 257.
bool IsSyncSafe(const uint8_t* p) {
    return ((p[0] | p[1] | p[2] | p[3]) & 0x80) == 0;
}

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool ReadExactly(ByteStream& stream, uint64_t offset, uint8_t* destination, size_t n) {
    return stream.ReadAt(offset, destination, n) == n;
}

// Whether an APE tag of total bytes ending at end starts as its footer
// says: with its header, or else with an item (value size within the tag,
// a key of printable ASCII and its zero byte).
bool ApeTagStartsWell(ByteStream& stream, uint64_t end, uint64_t total, bool hasHeader,
                      uint32_t items) {
    const uint64_t start = end - total;
    uint8_t b[32 + 8 + 256];
    if (hasHeader) return ReadExactly(stream, start, b, 8) && std::memcmp(b, "APETAGEX", 8) == 0;
    if (items == 0) return total == 32;
    const size_t got = stream.ReadAt(start, b, size_t(std::min<uint64_t>(sizeof b, total)));
    if (got < 10 || LittleEndian32(b) > total) return false;
    // The key begins after the 4-byte value size and 4 bytes of flags. It needs at least one
    // character, and its zero byte within the bytes read.
    size_t k = 8;
    while (k < got && b[k] >= 0x20 && b[k] <= 0x7E) ++k;
    return k > 8 && k < got && b[k] == 0;
}

// ID3v2 header or footer: id, version (major below 0xFF), flags, size.
bool Id3v2Frame(const uint8_t* p, const char* id, uint32_t* body, bool* footer) {
    if (std::memcmp(p, id, 3) != 0 || p[3] == 0xFF || p[4] == 0xFF || !IsSyncSafe(p + 6))
        return false;
    *body = SyncSafe(p + 6);
    *footer = p[3] >= 4 && (p[5] & 0x10) != 0;
    return true;
}

} // namespace

// The stated size leaves out the header and footer: a body of 257 bytes gives 267, or 277 with a
// footer. 0 means no tag.
uint64_t Id3v2TagLength(const uint8_t* p, size_t n) {
    uint32_t body;
    bool footer;
    if (n < 10 || !Id3v2Frame(p, "ID3", &body, &footer)) return 0;
    return 10 + uint64_t(body) + (footer ? 10 : 0);
}

const char* TagName(TagKind kind) {
    switch (kind) {
    case TagKind::kId3v2:
        return "ID3v2";
    case TagKind::kId3v1:
        return "ID3v1";
    case TagKind::kApe:
        return "APE";
    case TagKind::kLyrics3:
        return "Lyrics3";
    }
    return "?";
}

std::string TagText(TagKind kind, uint64_t length) {
    return std::string(kind == TagKind::kLyrics3 ? "a " : "an ") + TagName(kind) + " tag of " +
           std::to_string(length) + " bytes";
}

std::vector<TagSpan> LeadingTags(ByteStream& stream, uint64_t offset) {
    std::vector<TagSpan> tags;
    uint8_t header[10];
    // Each length is at least 10, so offset advances and stacked tags are found one after another.
    while (ReadExactly(stream, offset, header, sizeof header)) {
        uint64_t length = Id3v2TagLength(header, sizeof header);
        if (length == 0) break;
        tags.push_back({TagKind::kId3v2, offset, length});
        offset += length;
    }
    return tags;
}

uint64_t SkipLeadingTags(ByteStream& stream, uint64_t offset) {
    for (const TagSpan& tag : LeadingTags(stream, offset)) offset = tag.offset + tag.length;
    return offset;
}

// Peels tags off the end, so the list runs from the last tag to the first. After each one every
// kind is tried again, as they may be stacked in any order, and each branch checks its length
// against available so that end never drops below begin.
std::vector<TagSpan> TrailingTags(ByteStream& stream, uint64_t begin, uint64_t end) {
    std::vector<TagSpan> tags;
    auto take = [&](TagKind kind, uint64_t length) {
        end -= length;
        tags.push_back({kind, end, length});
    };
    for (;;) {
        uint64_t available = end - begin;
        uint8_t b[32];
        if (available >= 128 && ReadExactly(stream, end - 128, b, 3) &&
            std::memcmp(b, "TAG", 3) == 0) {
            take(TagKind::kId3v1, 128);
            continue;
        }
        if (available >= 32 && ReadExactly(stream, end - 32, b, 32) &&
            std::memcmp(b, "APETAGEX", 8) == 0) {
            uint64_t size = LittleEndian32(b + 12); // items and footer
            bool hasHeader = (LittleEndian32(b + 20) & 0x80000000u) != 0;
            // The header is not part of size: 100 with a header makes 132.
            uint64_t total = size + (hasHeader ? 32 : 0);
            if (size >= 32 && total <= available &&
                ApeTagStartsWell(stream, end, total, hasHeader, LittleEndian32(b + 16))) {
                take(TagKind::kApe, total);
                continue;
            }
        }
        if (available >= 15 && ReadExactly(stream, end - 15, b, 15) &&
            std::memcmp(b + 6, "LYRICS200", 9) == 0) {
            uint64_t size = 0;
            bool digits = true;
            for (int i = 0; i < 6; ++i) {
                if (b[i] < '0' || b[i] > '9') digits = false;
                // A non-digit makes size meaningless, and digits then keeps it from being used.
                // 000100 gives 100, and total 115 with the size field and end marker.
                size = size * 10 + (b[i] - '0');
            }
            uint64_t total = size + 15;
            uint8_t begins[11];
            if (digits && total <= available &&
                ReadExactly(stream, end - total, begins, sizeof begins) &&
                std::memcmp(begins, "LYRICSBEGIN", 11) == 0) {
                take(TagKind::kLyrics3, total);
                continue;
            }
        }
        uint32_t body, headerBody;
        bool footer;
        uint8_t header[10];
        // The footer repeats the header, so both must be there and state the same size; 20 covers
        // the two of them.
        if (available >= 20 && ReadExactly(stream, end - 10, b, 10) &&
            Id3v2Frame(b, "3DI", &body, &footer) && uint64_t(body) + 20 <= available &&
            ReadExactly(stream, end - 20 - body, header, 10) &&
            Id3v2Frame(header, "ID3", &headerBody, &footer) && headerBody == body) {
            take(TagKind::kId3v2, uint64_t(body) + 20); // ID3v2 appended with a footer
            continue;
        }
        break;
    }
    return tags;
}

uint64_t TrailingTagLength(ByteStream& stream, uint64_t begin, uint64_t end) {
    uint64_t total = 0;
    for (const TagSpan& tag : TrailingTags(stream, begin, end)) total += tag.length;
    return total;
}

// Steps over the frames, then over zero bytes, and returns the place of the first other byte, or
// the tag's end if there is none or the tag cannot be walked.
uint64_t Id3v2ContentEnd(ByteStream& stream, const TagSpan& span) {
    const uint64_t end = span.offset + span.length;
    uint8_t h[10];
    if (!ReadExactly(stream, span.offset, h, sizeof h)) return end;
    const int version = h[3];
    const uint8_t flags = h[5];
    if (version < 3 || version > 4 || (flags & 0xC0)) return end; // unsynchronised, extended
    uint64_t at = span.offset + kId3v2HeaderBytes;
    const uint64_t body = end - ((flags & 0x10) ? 10 : 0);
    while (at + 10 <= body && ReadExactly(stream, at, h, sizeof h)) {
        bool frame = true;
        for (int i = 0; i < 4; ++i)
            frame = frame && ((h[i] >= 'A' && h[i] <= 'Z') || (h[i] >= '0' && h[i] <= '9'));
        if (!frame) break;
        // Version 4 sizes are sync-safe, but one with a top bit set is read as plain. Bytes 00 00
        // 01 00 mean 128 in version 4 and 256 in version 3.
        const uint64_t size = version == 4 && IsSyncSafe(h + 4) ? SyncSafe(h + 4) : BigEndian32(h + 4);
        // The loop condition keeps body - at - 10 from wrapping.
        if (size > body - at - 10) return end;
        at += 10 + size;
    }
    // The padding: zero bytes.
    uint8_t chunk[4096];
    while (at < body) {
        const size_t n = stream.ReadAt(at, chunk, size_t(std::min<uint64_t>(sizeof chunk, body - at)));
        // Without this a failed read would loop forever.
        if (n == 0) return end;
        size_t i = 0;
        while (i < n && chunk[i] == 0) ++i;
        at += i;
        if (i < n) return at;
    }
    return end;
}

uint64_t TagLengthAt(ByteStream& stream, uint64_t offset, uint64_t end, TagKind* kind) {
    if (offset >= end) return 0;
    const uint64_t available = end - offset;
    uint8_t b[32];
    size_t got = stream.ReadAt(offset, b, size_t(std::min<uint64_t>(available, sizeof b)));
    // A tag that would run past end is not accepted, and kind is set only along with a nonzero
    // result.
    if (uint64_t length = Id3v2TagLength(b, got); length && length <= available) {
        *kind = TagKind::kId3v2;
        return length;
    }
    if (available >= 128 && got >= 3 && std::memcmp(b, "TAG", 3) == 0) {
        *kind = TagKind::kId3v1;
        return 128;
    }
    if (got == 32 && std::memcmp(b, "APETAGEX", 8) == 0 &&
        (LittleEndian32(b + 20) & 0x20000000u) != 0) { // this block is the header
        uint64_t total = uint64_t(LittleEndian32(b + 12)) + 32;
        if (total <= available) {
            *kind = TagKind::kApe;
            return total;
        }
    }
    if (got >= 11 && std::memcmp(b, "LYRICSBEGIN", 11) == 0) {
        // The end marker follows the lyrics and their 6-digit size.
        const uint64_t limit = std::min<uint64_t>(available, 999999 + 15);
        std::vector<uint8_t> text(static_cast<size_t>(limit));
        size_t n = stream.ReadAt(offset, text.data(), text.size());
        static const char kEnd[] = "LYRICS200";
        // Starts after the 11-byte marker and 6 digits; a match at 100 gives a length of 109.
        for (size_t i = 11 + 6; i + 9 <= n; ++i) {
            if (std::memcmp(&text[i], kEnd, 9) == 0) {
                *kind = TagKind::kLyrics3;
                return i + 9;
            }
        }
    }
    return 0;
}

} // namespace zavhost
