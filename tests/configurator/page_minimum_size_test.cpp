// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/page_minimum_size.h"

#include <gtest/gtest.h>

namespace {

using velm::MinimumSizeOfPages;
using velm::PageExtent;

struct MinimumCase {
    std::vector<PageExtent> pages;
    int width;
    int height;
};

class PageMinimumSize : public testing::TestWithParam<MinimumCase> {};

TEST_P(PageMinimumSize, WidestPageAndTallestPagePlusMargin) {
    const MinimumCase& c = GetParam();
    const velm::MinimumSize minimum = MinimumSizeOfPages(c.pages);
    EXPECT_EQ(minimum.width, c.width);
    EXPECT_EQ(minimum.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageMinimumSize,
    testing::Values(MinimumCase{{}, 0, 0}, MinimumCase{{{200, 100}}, 200, 126},
                    // 150 is above the 126 reached so far: 150 + 26.
                    MinimumCase{{{200, 100}, {180, 150}}, 200, 176},
                    // 120 is not above 126: the second page leaves the height alone.
                    MinimumCase{{{300, 100}, {200, 120}}, 300, 126},
                    MinimumCase{{{100, 100}, {100, 120}}, 100, 126},
                    MinimumCase{{{100, 100}, {100, 130}}, 100, 156},
                    // 127 is above 126 by one and still gets the whole margin.
                    MinimumCase{{{100, 100}, {100, 127}}, 100, 153},
                    // Order matters: tallest first, then a page between it and the margin.
                    MinimumCase{{{100, 150}, {100, 160}}, 100, 176},
                    MinimumCase{{{100, 160}, {100, 150}}, 100, 186}, MinimumCase{{{0, 0}}, 0, 0}));

} // namespace
