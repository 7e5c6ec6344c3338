// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/tag_text.h"

namespace zavdecode {
namespace {

// Turns the bytes of tag strings into UTF-8 that stays valid whatever the input holds.
// DecodeTagString finds the terminator, settles the byte order and hands the bytes before it to
// one of three converters, which pass code points to AppendUtf8, with U+FFFD for what cannot be
// decoded. The only state carried from string to string is the byte order, which the caller keeps.
constexpr uint32_t kReplacement = 0xFFFD;

// Does not check c: callers replace surrogates first. U+00E9 takes the second branch and gives C3
// A9.
void AppendUtf8(std::string* out, uint32_t c) {
    if (c < 0x80) {
        *out += char(c);
    } else if (c < 0x800) {
        *out += char(0xC0 | c >> 6);
        *out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out += char(0xE0 | c >> 12);
        *out += char(0x80 | (c >> 6 & 0x3F));
        *out += char(0x80 | (c & 0x3F));
    } else {
        *out += char(0xF0 | c >> 18);
        *out += char(0x80 | (c >> 12 & 0x3F));
        *out += char(0x80 | (c >> 6 & 0x3F));
        *out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

// Needs n of at least 1, and leaves *c unset when it returns false.
bool Utf8CodePoint(const uint8_t* p, size_t n, uint32_t* c, size_t* length) {
    *length = 1;
    const uint8_t b = p[0];
    size_t follow;
    uint32_t value, minimum;
    if (b < 0x80) {
        *c = b;
        return true;
    } else if (b >= 0xC2 && b <= 0xDF) {
        follow = 1, value = b & 0x1F, minimum = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        follow = 2, value = b & 0x0F, minimum = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        follow = 3, value = b & 0x07, minimum = 0x10000;
    } else {
        return false;
    }
    for (size_t i = 1; i <= follow; ++i) {
        // The length stops before the offending byte, so that it is decoded afresh: E2 41 gives
        // one U+FFFD, then "A".
        if (i >= n || (p[i] & 0xC0) != 0x80) {
            *length = i;
            return false;
        }
        value = value << 6 | (p[i] & 0x3F);
    }
    *length = follow + 1;
    // E0 80 80 comes to 0, below 0x800, and is refused with length 3: one U+FFFD replaces all of
    // it.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    *c = value;
    return true;
}

std::string Latin1ToUtf8(const uint8_t* p, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) AppendUtf8(&out, p[i]);
    return out;
}

std::string ValidUtf8(const uint8_t* p, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n;) {
        uint32_t c;
        size_t length;
        AppendUtf8(&out, Utf8CodePoint(p + i, n - i, &c, &length) ? c : kReplacement);
        // At least 1 even after a bad byte, so the loop ends.
        i += length;
    }
    return out;
}

std::string Utf16ToUtf8(const uint8_t* p, size_t n, bool bigEndian) {
    auto unit = [&](size_t i) {
        return bigEndian ? uint32_t(p[i]) << 8 | p[i + 1] : uint32_t(p[i + 1]) << 8 | p[i];
    };
    std::string out;
    // An odd last byte is ignored.
    for (size_t i = 0; i + 2 <= n; i += 2) {
        uint32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 4 <= n) {
            const uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(&out, c >= 0xD800 && c <= 0xDFFF ? kReplacement : c);
    }
    return out;
}

std::string DecodeTagString(int encoding, const uint8_t* p, size_t n, size_t* used,
                            bool* bigEndian) {
    const bool wide = encoding == kUtf16WithBom || encoding == kUtf16BigEndian;
    size_t end = 0;
    // Zero bytes count only as an aligned pair: in 41 00 00 00 the terminator starts at offset 2,
    // not 1.
    if (wide) {
        while (end + 2 <= n && (p[end] || p[end + 1])) end += 2;
        *used = end + 2 <= n ? end + 2 : n;
    } else {
        while (end < n && p[end]) ++end;
        *used = end < n ? end + 1 : n;
    }
    switch (encoding) {
    case kUtf16WithBom: {
        size_t start = 0;
        if (end >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
            *bigEndian = true;
            start = 2;
        } else if (end >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
            *bigEndian = false;
            start = 2;
        }
        return Utf16ToUtf8(p + start, end - start, *bigEndian);
    }
    case kUtf16BigEndian:
        return Utf16ToUtf8(p, end, true);
    case kUtf8:
        return ValidUtf8(p, end);
    // Unknown encoding numbers are read as Latin-1 too.
    default:
        return Latin1ToUtf8(p, end);
    }
}

std::string TrimmedRight(const std::string& text) {
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\0')) --end;
    return text.substr(0, end);
}

} // namespace zavdecode
