// SPDX-License-Identifier: BSD-2-Clause
// The input media types the filter takes. Push mode, from a splitter:
// MEDIATYPE_Audio with the MP3 (0x55), MPEG-1 audio payload (0x50), MPEG-1
// payload and packet, or MPEG-2 audio subtype, and a format block of
// WAVEFORMATEX, MPEG1WAVEFORMAT or MPEGLAYER3WAVEFORMAT (or none). Only the
// format tag is looked at where there is one: splitters leave nBlockAlign
// and nAvgBytesPerSec at 0. Pull mode, from a file source: MEDIATYPE_Stream
// with MEDIASUBTYPE_MPEG1Audio, or GUID_NULL when the bytes turn out to be
// MPEG audio (checked when the connection completes).
#pragma once

#include <strmif.h>

namespace velm {

enum class InputKind {
    kRefused,
    kPush,
    kPull,            // the source says it is MPEG audio
    kPullIfMpegAudio, // the source does not say: the bytes decide
};

InputKind ClassifyInputType(const AM_MEDIA_TYPE& type);

// The types the input pin names when asked (for intelligent connection).
int InputTypeCount();
void InputTypeAt(int index, GUID* major, GUID* sub);

} // namespace velm
