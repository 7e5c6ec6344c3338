// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/main_layout.h"

#include <gtest/gtest.h>

namespace {

using velm::ComputeMainLayout;
using velm::LayoutRect;
using velm::MainLayoutInput;

// Controls as the main window's template places them on a 96-dpi screen.
MainLayoutInput Input(int cx, int cy, int minimumWidth = 0, int minimumHeight = 0) {
    // Fields not set below start out as zero. At 96 dpi the layout's fixed distances are used
    // unscaled, so expected values can be read as plain pixels.
    MainLayoutInput input = {};
    input.dpi = 96;
    input.client_width = cx;
    input.client_height = cy;
    input.page_area_top = 11;
    input.minimum_width = minimumWidth;
    input.minimum_height = minimumHeight;
    input.tree = LayoutRect{9, 11, 144, 273};
    input.separator_height = 1;
    input.button = {75, 23};
    return input;
}

TEST(MainLayout, PlacesEveryControlForA600By400ClientArea) {
    const velm::MainLayout layout = ComputeMainLayout(Input(600, 400));
    EXPECT_FALSE(layout.MustGrow());
    // The left edge is fixed; the right and bottom edges follow the client area: 600 - 4 = 596 and
    // 400 - 48 = 352.
    EXPECT_EQ(layout.page_area.left, 164);
    EXPECT_EQ(layout.page_area.right, 596);
    EXPECT_EQ(layout.page_area.top, 11);
    EXPECT_EQ(layout.page_area.bottom, 352);

    EXPECT_EQ(layout.separator.left, 164);
    // The separator spans the page area, 596 - 164 = 432, and its bottom edge is 400 - 40 = 360.
    EXPECT_EQ(layout.separator.Width(), 432);
    EXPECT_EQ(layout.separator.bottom, 360);
    EXPECT_EQ(layout.separator.Height(), 1);

    EXPECT_EQ(layout.tree.left, 9);
    EXPECT_EQ(layout.tree.top, 11);
    // The width is the layout's own, not that of the rectangle passed in; the tree ends level with
    // the separator's bottom edge.
    EXPECT_EQ(layout.tree.Width(), 149);
    EXPECT_EQ(layout.tree.bottom, 360);

    // Buttons are placed from the bottom right corner: 600 - 10 = 590 and 400 - 30 = 370. OK then
    // ends 5 pixels left of Cancel, at 515 - 5 = 510.
    EXPECT_EQ(layout.cancel_button.right, 590);
    EXPECT_EQ(layout.cancel_button.top, 370);
    EXPECT_EQ(layout.cancel_button.Width(), 75);
    EXPECT_EQ(layout.cancel_button.Height(), 23);
    EXPECT_EQ(layout.ok_button.right, layout.cancel_button.left - 5);
    EXPECT_EQ(layout.ok_button.top, 370);
    EXPECT_EQ(layout.ok_button.Width(), 75);
    EXPECT_EQ(layout.ok_button.Height(), 23);
}

TEST(MainLayout, ScalesEveryFixedNumberAt144Dpi) {
    // The template's controls as they come out at 144 dpi.
    MainLayoutInput input = Input(900, 600);
    // From here on the measured inputs are already in 144-dpi pixels and must come through
    // unscaled, such as the button width of 113; only the layout's fixed numbers are multiplied by
    // 1.5.
    input.dpi = 144;
    input.page_area_top = 16;
    input.tree = LayoutRect{14, 16, 216, 410};
    input.separator_height = 2;
    input.button = {113, 35};
    const velm::MainLayout layout = ComputeMainLayout(input);
    EXPECT_FALSE(layout.MustGrow());
    EXPECT_EQ(layout.page_area.left, 246);  // 164 * 1.5
    EXPECT_EQ(layout.page_area.right, 894); // 900 - 4 * 1.5
    EXPECT_EQ(layout.page_area.top, 16);
    EXPECT_EQ(layout.page_area.bottom, 528); // 600 - 48 * 1.5
    EXPECT_EQ(layout.separator.left, 246);
    EXPECT_EQ(layout.separator.right, 894);
    EXPECT_EQ(layout.separator.bottom, 540); // 600 - 40 * 1.5
    EXPECT_EQ(layout.separator.Height(), 2);
    EXPECT_EQ(layout.tree.left, 14);
    EXPECT_EQ(layout.tree.Width(), 224); // 149 * 1.5 = 223.5, rounded up
    EXPECT_EQ(layout.tree.bottom, 540);
    EXPECT_EQ(layout.cancel_button.right, 885); // 900 - 10 * 1.5
    EXPECT_EQ(layout.cancel_button.top, 555);   // 600 - 30 * 1.5
    EXPECT_EQ(layout.cancel_button.Width(), 113);
    EXPECT_EQ(layout.ok_button.right, layout.cancel_button.left - 8); // 5 * 1.5 = 7.5
    EXPECT_EQ(layout.ok_button.top, 555);
    EXPECT_EQ(layout.ok_button.Height(), 35);
}

TEST(MainLayout, GrowsByTheShortfallOfTheScaledPageArea) {
    MainLayoutInput input = Input(900, 600, 700, 600);
    input.dpi = 192;
    input.page_area_top = 22;
    const velm::MainLayout layout = ComputeMainLayout(input);
    // Page area 328 .. 892 by 22 .. 504 at twice the pixels.
    EXPECT_EQ(layout.grow_width, 700 - 564);
    EXPECT_EQ(layout.grow_height, 600 - 482);
}

struct ScaleCase {
    int pixels, dpi, scaled;
};

TEST(MainLayout, ScalesFixedNumbersRoundedToNearest) {
    // Halves round away from zero on both sides: 5 at 144 dpi is 7.5 and gives 8, and -5 gives -8.
    // Below a half it rounds down, as 149 at 120 dpi is 186.25 and gives 186.
    const ScaleCase cases[] = {
        {149, 96, 149},  {164, 96, 164}, {5, 96, 5},    {149, 144, 224}, {5, 144, 8},
        {149, 120, 186}, {30, 120, 38},  {5, 120, 6},   {149, 192, 298}, {4, 168, 7},
        {0, 144, 0},     {149, 72, 112}, {-5, 144, -8},
    };
    for (const ScaleCase& c : cases)
        EXPECT_EQ(velm::ScaleForDpi(c.pixels, c.dpi), c.scaled) << c.pixels << " at " << c.dpi;
}

TEST(MainLayout, KeepsThePageAreaTopAndTreeOriginItIsGiven) {
    MainLayoutInput input = Input(500, 300);
    input.page_area_top = 17;
    // This tree is 47 pixels wide and starts above the page area, so the checks show that only its
    // origin is kept and that the page area's top does not depend on it.
    input.tree = LayoutRect{3, 5, 50, 60};
    const velm::MainLayout layout = ComputeMainLayout(input);
    EXPECT_EQ(layout.page_area.top, 17);
    EXPECT_EQ(layout.tree.left, 3);
    EXPECT_EQ(layout.tree.top, 5);
    EXPECT_EQ(layout.tree.Width(), 149);
}

// One client size and minimum page area, with the growth expected in each direction; a direction
// that already fits expects 0, not a negative number.
struct GrowCase {
    int cx, cy, minimumWidth, minimumHeight;
    int growWidth, growHeight;
};

class MainLayoutGrow : public testing::TestWithParam<GrowCase> {};

TEST_P(MainLayoutGrow, GrowsByTheShortfallOnly) {
    const GrowCase& c = GetParam();
    const velm::MainLayout layout =
        ComputeMainLayout(Input(c.cx, c.cy, c.minimumWidth, c.minimumHeight));
    EXPECT_EQ(layout.grow_width, c.growWidth);
    EXPECT_EQ(layout.grow_height, c.growHeight);
    // A shortfall in one direction is enough, and an exact fit is not one.
    EXPECT_EQ(layout.MustGrow(), c.growWidth > 0 || c.growHeight > 0);
    // The page area is worked out whether or not the window must grow.
    EXPECT_EQ(layout.page_area.left, 164);
    // This holds even when the client area is smaller than the margins. For 100 by 50 the right
    // edge is 96, left of 164, and the bottom is 2, above 11; the sizes of -68 and -9 against a
    // minimum of 0 give the growth of 68 and 9.
    EXPECT_EQ(layout.page_area.right, c.cx - 4);
    EXPECT_EQ(layout.page_area.bottom, c.cy - 48);
}

// Page area of a 600 x 400 client area: 432 x 341.
INSTANTIATE_TEST_SUITE_P(Cases, MainLayoutGrow,
                         testing::Values(GrowCase{600, 400, 432, 341, 0, 0}, // exactly fits
                                         GrowCase{600, 400, 433, 341, 1, 0}, // one pixel too narrow
                                         GrowCase{600, 400, 432, 342, 0, 1}, // one pixel too low
                                         GrowCase{600, 400, 500, 100, 68, 0}, // wider only
                                         GrowCase{600, 400, 100, 400, 0, 59}, // higher only
                                         GrowCase{600, 400, 700, 500, 268, 159},
                                         GrowCase{100, 50, 0, 0, 68,
                                                  9})); // smaller than the fixed margins

} // namespace
