// SPDX-License-Identifier: BSD-2-Clause
#include "tests/support/reference_alignment.h"

#include <algorithm>

// Tries leaving out zero to four leading blocks and keeps the count whose remaining samples differ
// least in RMS from the reference, the smaller count on a tie.
Alignment AlignToReference(const std::vector<DecodedBlock>& blocks,
                           const std::vector<int16_t>& reference) {
    Alignment best;
    // With no blocks or an empty reference nothing replaces this value, so the caller sees a huge
    // rms and not the 0 that Compare gives for zero samples.
    best.difference.rms = 1e300;
    for (size_t skip = 0; skip <= 4 && skip < blocks.size(); skip++) {
        std::vector<int16_t> ours;
        for (size_t b = skip; b < blocks.size(); b++)
            ours.insert(ours.end(), blocks[b].samples.begin(), blocks[b].samples.end());
        // Only the common length is compared; a longer tail on either side has no effect on the
        // fit.
        const size_t n = std::min(ours.size(), reference.size());
        const PcmDifference d = Compare(ours.data(), reference.data(), n);
        if (n > 0 && d.rms < best.difference.rms) best = {skip, d};
    }
    return best;
}
