// SPDX-License-Identifier: BSD-2-Clause
// A decode against a reference decode that may leave out leading frames (a
// Layer III reference drops those whose reservoir reaches before the
// stream's start): the best fit over up to four leading blocks left out.
#pragma once

#include <cstddef>
#include <vector>

#include "tests/support/test_data.h"

struct Alignment {
    size_t skippedBlocks = 0;
    PcmDifference difference; // over the samples both hold
};

Alignment AlignToReference(const std::vector<DecodedBlock>& blocks,
                           const std::vector<int16_t>& reference);
