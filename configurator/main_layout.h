// SPDX-License-Identifier: BSD-2-Clause
// Where the main window's controls go for a client area of a given size, in
// pixels: the page area fills the right side above the buttons, the
// separator and the tree end 40 pixels above the bottom, and OK and Cancel
// sit side by side in the bottom right corner. A pane that does not fit the
// page area makes the window grow by the shortfall instead.
//
// The fixed numbers are pixels of a 96-dpi screen; on another screen each
// is scaled by its dpi / 96 and rounded, so that the window keeps its
// proportions as its template's controls and font grow with the dpi.
#pragma once

namespace velm {

struct LayoutRect {
    int left;
    int top;
    int right;
    int bottom;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct LayoutSize {
    int cx;
    int cy;
};

constexpr int kPageAreaLeft = 164;
constexpr int kPageAreaRightMargin = 4;
constexpr int kPageAreaBottomMargin = 48;
constexpr int kSeparatorBottomMargin = 40;
constexpr int kTreeWidth = 149;
constexpr int kButtonRightMargin = 10;
constexpr int kButtonTopFromBottom = 30;
constexpr int kButtonGap = 5;

constexpr int kLayoutDpi = 96; // the screen for which the numbers are given

// Pixels given for a 96-dpi screen on a screen of this dpi, rounded to
// nearest (halves away from zero).
constexpr int ScaleForDpi(int pixels, int dpi) {
    const long long scaled = static_cast<long long>(pixels) * dpi;
    return static_cast<int>(scaled >= 0 ? (scaled + kLayoutDpi / 2) / kLayoutDpi
                                        : -((-scaled + kLayoutDpi / 2) / kLayoutDpi));
}

struct MainLayoutInput {
    int dpi; // of the window's screen
    int client_width;
    int client_height;
    int page_area_top; // the page-area marker's top, which the layout keeps
    int minimum_width; // of the shown pane
    int minimum_height;
    LayoutRect tree; // present rectangles, client coordinates
    int separator_height;
    LayoutSize button; // Cancel's size; OK is given the same
};

struct MainLayout {
    LayoutRect page_area;
    // Non-zero when the pane does not fit: the window grows by this much to
    // the right and downwards, and nothing else moves.
    int grow_width;
    int grow_height;
    LayoutRect separator;
    LayoutRect tree;
    LayoutRect ok_button;
    LayoutRect cancel_button;

    bool MustGrow() const { return grow_width > 0 || grow_height > 0; }
};

MainLayout ComputeMainLayout(const MainLayoutInput& input);

} // namespace velm
