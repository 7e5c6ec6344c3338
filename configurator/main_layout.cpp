// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/main_layout.h"

namespace velm {

namespace {

// Derives every rectangle from the client size in one pass and touches no window itself. The page
// area comes first because it decides the outcome: if the pane does not fit, the function returns
// at once with only the page area and the shortfall set and the other rectangles zero. Otherwise
// the remaining controls are placed from the bottom and right edges.
LayoutRect MakeRect(int left, int top, int right, int bottom) {
    return LayoutRect{left, top, right, bottom};
}

int Max0(int value) {
    return value > 0 ? value : 0;
}

} // namespace

MainLayout ComputeMainLayout(const MainLayoutInput& input) {
    const int cx = input.client_width;
    const int cy = input.client_height;
    auto scaled = [&input](int pixels) { return ScaleForDpi(pixels, input.dpi); };
    const int pageAreaLeft = scaled(kPageAreaLeft);
    MainLayout layout = {};
    layout.page_area =
        MakeRect(pageAreaLeft, input.page_area_top, cx - scaled(kPageAreaRightMargin),
                 cy - scaled(kPageAreaBottomMargin));
    const int areaWidth = layout.page_area.Width();
    const int areaHeight = layout.page_area.Height();
    if (areaWidth < input.minimum_width || areaHeight < input.minimum_height) {
        layout.grow_width = Max0(input.minimum_width - areaWidth);
        layout.grow_height = Max0(input.minimum_height - areaHeight);
        return layout;
    }

    const int lineBottom = cy - scaled(kSeparatorBottomMargin);
    layout.separator = MakeRect(pageAreaLeft, lineBottom - input.separator_height,
                                pageAreaLeft + areaWidth, lineBottom);
    layout.tree =
        MakeRect(input.tree.left, input.tree.top, input.tree.left + scaled(kTreeWidth), lineBottom);

    const int buttonTop = cy - scaled(kButtonTopFromBottom);
    const int cancelLeft = cx - scaled(kButtonRightMargin) - input.button.cx;
    layout.cancel_button =
        MakeRect(cancelLeft, buttonTop, cancelLeft + input.button.cx, buttonTop + input.button.cy);
    const int okLeft = cancelLeft - scaled(kButtonGap) - input.button.cx;
    layout.ok_button =
        MakeRect(okLeft, buttonTop, okLeft + input.button.cx, buttonTop + input.button.cy);
    return layout;
}

} // namespace velm
