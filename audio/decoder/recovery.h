// SPDX-License-Identifier: BSD-2-Clause
// The recovery point: when the source runs dry, the refill abandons the frame
// in progress by throwing, and the frame driver (or a reset) catches it.
#pragma once

#include <cstdint>

struct RecoveryAbandon {
    int32_t code;
};
