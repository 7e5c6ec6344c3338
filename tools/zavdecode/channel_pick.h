// SPDX-License-Identifier: BSD-2-Clause
// Which channel of two makes a mono output (--channels 1, left, right).
#pragma once

namespace zavdecode {

// kMix: their mix; kLeft, kRight: one of them (one programme of a
// dual-channel stream, one side of a stereo one).
enum class ChannelPick { kMix, kLeft, kRight };

} // namespace zavdecode
