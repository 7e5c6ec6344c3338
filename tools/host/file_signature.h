// SPDX-License-Identifier: BSD-2-Clause
// What a file is that holds no MPEG audio, told by the signature at its
// start: images, other audio formats, containers, documents and archives
// that people hand to a decoder by mistake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zavhost {

// "a PNG image", "a FLAC file", "AAC audio (ADTS)", ...; empty when the
// bytes (the first n of the file) start with no signature known here.
std::string KnownFormatName(const uint8_t* p, size_t n);

} // namespace zavhost
