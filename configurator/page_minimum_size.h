// SPDX-License-Identifier: BSD-2-Clause
// The smallest page area of a pane of property pages: wide enough for the
// widest page, and high enough for the tallest page plus a margin of 26
// pixels. The running height already holds the margin when the next page is
// compared with it, so a page only raises it when it is taller than the
// height reached so far including that margin.
#pragma once

#include <vector>

namespace velm {

struct PageExtent {
    int width;
    int height;
};

constexpr int kPageHeightMargin = 26;

struct MinimumSize {
    int width = 0;
    int height = 0;
};

// Adds one page's extent to the running minimum.
void AccumulatePageExtent(MinimumSize& minimum, const PageExtent& page);

// The minimum over the pages that reported their extent, in order.
MinimumSize MinimumSizeOfPages(const std::vector<PageExtent>& pages);

} // namespace velm
