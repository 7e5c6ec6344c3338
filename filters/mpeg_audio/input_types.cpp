// SPDX-License-Identifier: BSD-2-Clause
#include "filters/mpeg_audio/input_types.h"

#include "filters/mpeg_audio/decoder_ids.h"

#include <mmreg.h>
#include <uuids.h>

#include <iterator>

namespace velm {
namespace {

// Decides whether an offered media type is refused, pushed or pulled, and lists the types to
// advertise. ClassifyInputType branches on the major type: a stream is settled by its subtype
// alone, while audio must match a row of kInputTypes and then pass FormatFits. InputTypeCount and
// InputTypeAt read the same table, so what is advertised and what is matched as audio stay in
// step.
struct InputType {
    const GUID* major;
    const GUID* sub;
};

const InputType kInputTypes[] = {
    {&MEDIATYPE_Audio, &kMediaSubtypeMp3},
    {&MEDIATYPE_Audio, &MEDIASUBTYPE_MPEG1AudioPayload},
    {&MEDIATYPE_Audio, &MEDIASUBTYPE_MPEG1Payload},
    {&MEDIATYPE_Audio, &MEDIASUBTYPE_MPEG1Packet},
    {&MEDIATYPE_Audio, &kMediaSubtypeMpeg2Audio},
    {&MEDIATYPE_Stream, &MEDIASUBTYPE_MPEG1Audio},
};

// The wave format tags that MPEG audio arrives with.
bool IsMpegFormatTag(WORD tag) {
    return tag == WAVE_FORMAT_MPEG || tag == WAVE_FORMAT_MPEGLAYER3;
}

bool FormatFits(const AM_MEDIA_TYPE& type) {
    if (IsEqualGUID(type.formattype, GUID_NULL) || type.cbFormat == 0) return true;
    if (!IsEqualGUID(type.formattype, FORMAT_WaveFormatEx)) return false;
    // The trailing cbSize word may be absent, so 16 bytes are enough to read the tag.
    if (type.pbFormat == nullptr || type.cbFormat < sizeof(WAVEFORMATEX) - sizeof(WORD))
        return false;
    const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat);
    // MPEG-2 audio and the generic payloads may come with another tag (the
    // MPEG-2 one is 0x50 too); MP3 and MPEG-1 audio payload must carry theirs.
    if (IsEqualGUID(type.subtype, kMediaSubtypeMp3))
        return wave->wFormatTag == WAVE_FORMAT_MPEGLAYER3;
    if (IsEqualGUID(type.subtype, MEDIASUBTYPE_MPEG1AudioPayload))
        return wave->wFormatTag == WAVE_FORMAT_MPEG;
    return IsMpegFormatTag(wave->wFormatTag);
}

} // namespace

InputKind ClassifyInputType(const AM_MEDIA_TYPE& type) {
    if (IsEqualGUID(type.majortype, MEDIATYPE_Stream)) {
        if (IsEqualGUID(type.subtype, MEDIASUBTYPE_MPEG1Audio)) return InputKind::kPull;
        if (IsEqualGUID(type.subtype, GUID_NULL)) return InputKind::kPullIfMpegAudio;
        return InputKind::kRefused;
    }
    if (!IsEqualGUID(type.majortype, MEDIATYPE_Audio)) return InputKind::kRefused;
    // The stream row is skipped here, as it is there only to be advertised. A new stream subtype
    // also needs a branch above.
    for (const InputType& known : kInputTypes)
        if (IsEqualGUID(*known.major, MEDIATYPE_Audio) && IsEqualGUID(*known.sub, type.subtype))
            return FormatFits(type) ? InputKind::kPush : InputKind::kRefused;
    return InputKind::kRefused;
}

int InputTypeCount() {
    return int(std::size(kInputTypes));
}

// The index is not checked: it must be from 0 to InputTypeCount() - 1.
void InputTypeAt(int index, GUID* major, GUID* sub) {
    *major = *kInputTypes[index].major;
    *sub = *kInputTypes[index].sub;
}

} // namespace velm
