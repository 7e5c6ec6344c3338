// SPDX-License-Identifier: BSD-2-Clause
// The frames of an ID3v2 tag (versions 2.2, 2.3 and 2.4): text fields,
// comments, pictures and ReplayGain in user text frames; unsynchronisation
// (of the whole tag, or of each frame in 2.4), extended headers, grouping
// and data-length bytes are undone or stepped over. Compressed and
// encrypted frames are passed over. Whatever the bytes hold, the reader
// stays inside them and keeps what it could read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/zavdecode/metadata.h"

namespace zavdecode {

// The tag whose header is at p; n: the bytes present (fewer than the tag
// declares when the file ends inside it).
TagContents ReadId3v2Tag(const uint8_t* p, size_t n, bool keepPictureData);

// Undoes unsynchronisation: every 0xFF 0x00 becomes 0xFF.
std::vector<uint8_t> Resynchronised(const uint8_t* p, size_t n);

} // namespace zavdecode
