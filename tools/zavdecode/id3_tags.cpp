// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/id3_tags.h"

#include <cstring>

namespace zavdecode {
namespace {

// Measures the tags around audio data so that a caller can step over them; what they hold is not
// kept. SkipLeadingTags moves an offset forward past ID3v2 tags that follow one another, while
// TrailingTagLength moves an end backward past ID3v1, APE, Lyrics and footer-carrying ID3v2 tags,
// stacked in whatever order. Both stop at the first place where no tag is recognised.
uint32_t SyncSafe(const uint8_t* p) {
    return uint32_t(p[0]) << 21 | uint32_t(p[1]) << 14 | uint32_t(p[2]) << 7 | p[3];
}

bool IsSyncSafe(const uint8_t* p) {
    return ((p[0] | p[1] | p[2] | p[3]) & 0x80) == 0;
}

uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool ReadExactly(ByteStream& stream, uint64_t offset, uint8_t* destination, size_t n) {
    return stream.ReadAt(offset, destination, n) == n;
}

// ID3v2 header or footer: id, version (major below 0xFF), flags, size.
bool Id3v2Frame(const uint8_t* p, const char* id, uint32_t* body, bool* footer) {
    // Reads up to p[9], so callers must supply ten bytes; the outputs are written only on success.
    if (std::memcmp(p, id, 3) != 0 || p[3] == 0xFF || p[4] == 0xFF || !IsSyncSafe(p + 6))
        return false;
    *body = SyncSafe(p + 6);
    *footer = p[3] >= 4 && (p[5] & 0x10) != 0;
    return true;
}

} // namespace

uint64_t Id3v2TagLength(const uint8_t* p, size_t n) {
    uint32_t body;
    bool footer;
    if (n < 10 || !Id3v2Frame(p, "ID3", &body, &footer)) return 0;
    // The stored size leaves out header and footer: a body of 257 bytes with a footer gives 277.
    return 10 + uint64_t(body) + (footer ? 10 : 0);
}

uint64_t SkipLeadingTags(ByteStream& stream, uint64_t offset) {
    uint8_t header[10];
    while (ReadExactly(stream, offset, header, sizeof header)) {
        uint64_t length = Id3v2TagLength(header, sizeof header);
        if (length == 0) break;
        offset += length;
    }
    return offset;
}

uint64_t TrailingTagLength(ByteStream& stream, uint64_t begin, uint64_t end) {
    const uint64_t originalEnd = end;
    for (;;) {
        // Worked out anew after each tag, so no tag can reach back before begin; begin must not
        // exceed end.
        uint64_t available = end - begin;
        uint8_t b[32];
        if (available >= 128 && ReadExactly(stream, end - 128, b, 3) &&
            std::memcmp(b, "TAG", 3) == 0) {
            end -= 128; // ID3v1
            continue;
        }
        if (available >= 32 && ReadExactly(stream, end - 32, b, 32) &&
            std::memcmp(b, "APETAGEX", 8) == 0) {
            uint64_t size = LittleEndian32(b + 12); // items and footer
            bool hasHeader = (LittleEndian32(b + 20) & 0x80000000u) != 0;
            uint64_t total = size + (hasHeader ? 32 : 0);
            // The size counts the footer but not the header: 132 with a header takes off 164
            // bytes. Under 32 it could not even hold the footer.
            if (size >= 32 && total <= available) {
                end -= total;
                continue;
            }
        }
        if (available >= 15 && ReadExactly(stream, end - 15, b, 15) &&
            std::memcmp(b + 6, "LYRICS200", 9) == 0) {
            uint64_t size = 0;
            bool digits = true;
            for (int i = 0; i < 6; ++i) {
                if (b[i] < '0' || b[i] > '9') digits = false;
                size = size * 10 + (b[i] - '0');
            }
            // The digits leave out themselves and the nine-byte marker: "000200LYRICS200" gives
            // 215.
            uint64_t total = size + 15;
            uint8_t begins[11];
            if (digits && total <= available &&
                ReadExactly(stream, end - total, begins, sizeof begins) &&
                std::memcmp(begins, "LYRICSBEGIN", 11) == 0) {
                end -= total;
                continue;
            }
        }
        uint32_t body;
        bool footer;
        if (available >= 20 && ReadExactly(stream, end - 10, b, 10) &&
            Id3v2Frame(b, "3DI", &body, &footer) && uint64_t(body) + 20 <= available) {
            end -= uint64_t(body) + 20; // ID3v2 appended with a footer
            continue;
        }
        break;
    }
    return originalEnd - end;
}

} // namespace zavdecode
