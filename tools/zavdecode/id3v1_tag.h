// SPDX-License-Identifier: BSD-2-Clause
// The 128-byte ID3v1 tag at the end of a file: fixed fields of Latin-1
// text, and in ID3v1.1 a track number in the comment's last byte; the genre
// by number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/zavdecode/metadata.h"

namespace zavdecode {

constexpr size_t kId3v1Bytes = 128;

// The tag at p ("TAG" and 125 bytes).
TagContents ReadId3v1Tag(const uint8_t* p);

} // namespace zavdecode
