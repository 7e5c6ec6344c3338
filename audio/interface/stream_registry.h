// SPDX-License-Identifier: BSD-2-Clause
// The process-wide set of live streams. A handle is only ever read after it
// has been found here, so that a pointer to anything else (unmapped memory, a
// freed or foreign block) is refused without being touched and without a
// system call. The frame records that zavCreateAudioFrame made are kept in a
// set of their own, so that zavDestroyAudioFrame frees nothing else.
#pragma once

#include <cstddef>

// Adds a stream that creation has finished; false when the set could not grow
// (out of memory). Thread-safe.
bool RegisterStream(const void* stream);
// Removes a stream before it is released; does nothing for one not in the set.
void UnregisterStream(const void* stream);
// Whether the address is that of a live stream. Takes no lock, writes nothing
// shared and never allocates: a check on one thread does not slow down checks
// on others.
bool IsRegisteredStream(const void* stream);

// Live streams, for the tests.
size_t RegisteredStreamCount();

// The frame records made by zavCreateAudioFrame and not yet destroyed: added
// once made (false without memory for the set), taken out when destroyed
// (false for an address not in the set, which is then left alone).
// Thread-safe.
bool RegisterFrame(const void* frame);
bool UnregisterFrame(const void* frame);
size_t RegisteredFrameCount();
