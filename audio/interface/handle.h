// SPDX-License-Identifier: BSD-2-Clause
// The stream handle checks that every function taking a stream makes first.
#pragma once

#include <cstdint>

#include "audio/interface/function_rules.h"
#include "audio/interface/stream.h"

// Null gives -7; unreadable memory or a record without the tag gives -15.
int32_t ValidateHandle(const AudioStream* stream);
// ValidateHandle, then -16 while a decode runs on the stream.
int32_t ValidateIdleHandle(const AudioStream* stream);

// The handle check (plain or idle) and, where required, stream type 1 (-1
// otherwise). Returns 0 to go on.
int32_t CheckStream(const AudioStream* stream, HandleCheck check, bool requireType);
