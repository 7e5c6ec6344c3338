// SPDX-License-Identifier: BSD-2-Clause
// Text in tags, made into UTF-8: Latin-1, UTF-16 (with a byte order mark,
// or big-endian) and UTF-8 whose broken sequences become U+FFFD, so that
// whatever a tag holds prints and goes into JSON as valid text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zavdecode {

// The text encodings of ID3v2.
enum TextEncoding { kLatin1 = 0, kUtf16WithBom = 1, kUtf16BigEndian = 2, kUtf8 = 3 };

// The code point of the UTF-8 sequence at p (n bytes there), or false if
// it is not a valid one (a bad lead or follow byte, cut short, an overlong
// form, a surrogate, beyond U+10FFFF); *length: the bytes it takes (for an
// invalid sequence, those to skip: 1 for a bad lead byte).
bool Utf8CodePoint(const uint8_t* p, size_t n, uint32_t* c, size_t* length);

std::string Latin1ToUtf8(const uint8_t* p, size_t n);
// UTF-8 with every invalid sequence (and every encoded surrogate or
// overlong form) replaced by U+FFFD.
std::string ValidUtf8(const uint8_t* p, size_t n);
// UTF-16 in the given byte order; lone surrogates become U+FFFD.
std::string Utf16ToUtf8(const uint8_t* p, size_t n, bool bigEndian);

// One string of an ID3v2 frame: from p, up to its terminator (one zero
// byte, or two at an even offset for UTF-16) or the end. *used: the bytes
// it took, terminator included. For UTF-16 with a byte order mark,
// *bigEndian is the order it gives (kept from the string before when a
// string has none; little-endian to start with).
std::string DecodeTagString(int encoding, const uint8_t* p, size_t n, size_t* used,
                            bool* bigEndian);

// The text without trailing spaces and zero bytes.
std::string TrimmedRight(const std::string& text);

} // namespace zavdecode
