// SPDX-License-Identifier: BSD-2-Clause
#include "audio/interface/notification.h"

#include "audio/decoder/frame_driver.h"
#include "audio/interface/host_calls.h"

// Both notifications fill the stream's single notification record, so what the host sees at the
// header is overwritten when the decode ends.
void NotifyHeader(void* owner) {
    AudioStream* stream = static_cast<AudioStream*>(owner);
    if (!stream->userCallback) return;
    AudioNotification* n = &stream->notification;
    n->kind = ZAV_NOTIFY_HEADER;
    n->header = &stream->decoder.header;
    // The stream is already decoding here, so the guard in CallUser restores that state and the
    // decode stays protected afterwards.
    CallUser(stream, n);
}

int32_t DecodeWithoutNotification(AudioStream* stream) {
    return DecodeNextFrame(&stream->decoder, &stream->frame);
}

int32_t DecodeWithNotification(AudioStream* stream) {
    int32_t result = DecodeWithoutNotification(stream);
    // The result is not tested first: a failed decode is notified too, and its code still goes
    // back to the caller.
    if (stream->userCallback) {
        const Decoder& d = stream->decoder;
        AudioNotification* n = &stream->notification;
        n->kind = ZAV_NOTIFY_DECODED;
        n->header = &d.header;
        n->layer1 = &d.layer1;
        n->layer2 = &d.layer2;
        n->layer3 = &d.sideInfo;
        n->word5 = nullptr;
        CallUser(stream, n);
    }
    return result;
}
