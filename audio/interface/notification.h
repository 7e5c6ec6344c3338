// SPDX-License-Identifier: BSD-2-Clause
// The stream's decode functions and the user callback's notifications.
#pragma once

#include <cstdint>

struct AudioStream;

// Kind 3, after a header was accepted (only while a callback is stored): the
// decoder's header hook, which creation installs with the stream as its
// owner, so that the frame driver reaches the notification without calling
// up into the interface.
void NotifyHeader(void* stream);
// The decode function while no callback is installed: DecodeNextFrame on the
// stream's decoder and frame record.
int32_t DecodeWithoutNotification(AudioStream* stream);
// The decode function while a callback is installed: the same, then kind 4.
int32_t DecodeWithNotification(AudioStream* stream);
