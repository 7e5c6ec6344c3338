// SPDX-License-Identifier: BSD-2-Clause
// ReplayGain values as tags carry them: the items REPLAYGAIN_TRACK_GAIN,
// _TRACK_PEAK, _ALBUM_GAIN and _ALBUM_PEAK of ID3v2 user text frames and of
// APE tags ("-6.50 dB", "0.988"). (The LAME tag's are read with the rest of
// the information frame, xing_header.h.)
#pragma once

#include <optional>
#include <string>

#include "tools/zavdecode/metadata.h"

namespace zavdecode {

// Takes the item into *out if key (in any case) is one of the four and
// value a number in range; false otherwise.
bool NoteReplayGain(const std::string& key, const std::string& value, ReplayGain* out);

} // namespace zavdecode
