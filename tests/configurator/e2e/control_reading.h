// SPDX-License-Identifier: BSD-2-Clause
// What the driver reads from the configurator's tree and tab controls. The
// messages that need structures get them in the configurator's process.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

struct TreeEntry {
    HTREEITEM item;
    std::string text;
    bool bold;
};

// The root items of the tree, in order.
std::vector<TreeEntry> ReadTree(HWND tree);

// The tab texts, in order.
std::vector<std::string> ReadTabs(HWND tabs);

// Where tab index is drawn, in the tab control's client coordinates.
bool ReadTabRect(HWND tabs, int index, RECT* rect);

// Where the text of a tree item is drawn, in the tree's client coordinates.
bool ReadTreeItemTextRect(HWND tree, HTREEITEM item, RECT* rect);
