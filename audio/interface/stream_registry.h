// SPDX-License-Identifier: BSD-2-Clause
// The process-wide set of live streams. A handle is only ever read after it
// has been found here, so that a pointer to anything else (unmapped memory, a
// freed or foreign block) is refused without being touched and without a
// system call.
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
