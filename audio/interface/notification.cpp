// SPDX-License-Identifier: BSD-2-Clause
#include "audio/interface/notification.h"

#include "audio/decoder/frame_driver.h"
#include "audio/interface/host_calls.h"

// Reports decoder progress by refilling the stream's single notification record and passing it to
// CallUser; the pointers in it refer to the stream's own live records, not to copies.
void NotifyHeader(AudioStream* stream) {
    if (!stream->userCallback) return;
    AudioNotification* n = &stream->notification;
    n->kind = ZAV_NOTIFY_HEADER;
    n->header = &stream->header;
    CallUser(stream, n);
}

int32_t DecodeWithNotification(AudioStream* stream) {
    int32_t result = DecodeNextFrame(stream);
    // Sent whatever the result was, so a failed decode is reported too.
    if (stream->userCallback) {
        AudioNotification* n = &stream->notification;
        n->kind = ZAV_NOTIFY_DECODED;
        n->header = &stream->header;
        n->layer1 = &stream->layer1;
        n->layer2 = &stream->layer2;
        n->layer3 = &stream->sideInfo;
        n->word5 = nullptr;
        CallUser(stream, n);
    }
    return result;
}
