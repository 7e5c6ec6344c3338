// SPDX-License-Identifier: BSD-2-Clause
// APE tags (version 1 and 2): items of a key and a value, text in UTF-8
// (several values apart by zero bytes), or binary, as the cover art items
// ("Cover Art (Front)": a file name, a zero byte and the image) are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/zavdecode/metadata.h"

namespace zavdecode {

// The tag in [p, p + n): its items and footer, with its header in front
// if it has one (the footer says).
TagContents ReadApeTag(const uint8_t* p, size_t n, bool keepPictureData);

} // namespace zavdecode
