// SPDX-License-Identifier: BSD-2-Clause
// The user callback's notifications.
#pragma once

#include <cstdint>

struct AudioStream;

// Kind 3, after a header was accepted (only while a callback is stored): the
// stream's header hook, which creation installs, so that the frame driver
// reaches the notification without calling up into the interface.
void NotifyHeader(AudioStream* stream);
// The decode function while a callback is installed: DecodeNextFrame, then kind 4.
int32_t DecodeWithNotification(AudioStream* stream);
