// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/page_minimum_size.h"

namespace velm {

// Folds page extents into one running size that starts at zero, so an empty list yields 0 by 0.
void AccumulatePageExtent(MinimumSize& minimum, const PageExtent& page) {
    if (page.width > minimum.width) minimum.width = page.width;
    // A first page 110 high sets 136.
    if (page.height > minimum.height) minimum.height = page.height + kPageHeightMargin;
}

MinimumSize MinimumSizeOfPages(const std::vector<PageExtent>& pages) {
    MinimumSize minimum;
    for (const PageExtent& page : pages) AccumulatePageExtent(minimum, page);
    return minimum;
}

} // namespace velm
