// SPDX-License-Identifier: BSD-2-Clause
#include "tests/configurator/e2e/control_reading.h"

#include "tests/configurator/e2e/remote_buffer.h"

namespace {

// Each reader here reserves a block in the process that owns the control, sends a message whose
// lParam is that block's address, and copies the answer back. For texts the block holds the item
// structure first and kTextSize bytes behind it, and pszText is set to that second part as the
// control's process addresses it. Without a block, the list readers return an empty list and the
// rectangle readers return false.
constexpr size_t kTextSize = 512;

} // namespace

// Walks the root item and its siblings, not their children. An item that cannot be read is left
// out, so an entry's index counts the items read.
std::vector<TreeEntry> ReadTree(HWND tree) {
    std::vector<TreeEntry> entries;
    RemoteBuffer buffer(tree, sizeof(TVITEMA) + kTextSize);
    if (!buffer.Valid()) return entries;
    HTREEITEM item = TreeView_GetRoot(tree);
    while (item != nullptr) {
        TVITEMA request = {};
        request.mask = TVIF_TEXT | TVIF_STATE | TVIF_HANDLE;
        request.hItem = item;
        request.stateMask = TVIS_BOLD;
        request.pszText = static_cast<char*>(buffer.At(sizeof(TVITEMA)));
        request.cchTextMax = kTextSize;
        char text[kTextSize] = {};
        buffer.Write(0, &request, sizeof request);
        // Clears the shared text area, so that no text of the previous item is left behind this
        // one's.
        buffer.Write(sizeof(TVITEMA), text, sizeof text);
        TVITEMA answer = {};
        if (SendMessageA(tree, TVM_GETITEMA, 0, buffer.Param()) &&
            buffer.Read(0, &answer, sizeof answer) &&
            buffer.Read(sizeof(TVITEMA), text, sizeof text)) {
            text[kTextSize - 1] = '\0';
            entries.push_back({item, text, (answer.state & TVIS_BOLD) != 0});
        }
        item = TreeView_GetNextSibling(tree, item);
    }
    return entries;
}

std::vector<std::string> ReadTabs(HWND tabs) {
    std::vector<std::string> texts;
    RemoteBuffer buffer(tabs, sizeof(TCITEMA) + kTextSize);
    if (!buffer.Valid()) return texts;
    const int count = TabCtrl_GetItemCount(tabs);
    for (int i = 0; i < count; ++i) {
        TCITEMA request = {};
        request.mask = TCIF_TEXT;
        request.pszText = static_cast<char*>(buffer.At(sizeof(TCITEMA)));
        request.cchTextMax = kTextSize;
        char text[kTextSize] = {};
        buffer.Write(0, &request, sizeof request);
        buffer.Write(sizeof(TCITEMA), text, sizeof text);
        // A tab that cannot be read gets an empty text instead of being skipped, which keeps each
        // index in the result equal to the tab's position.
        if (!SendMessageA(tabs, TCM_GETITEMA, i, buffer.Param()) ||
            !buffer.Read(sizeof(TCITEMA), text, sizeof text))
            text[0] = '\0';
        text[kTextSize - 1] = '\0';
        texts.push_back(text);
    }
    return texts;
}

bool ReadTabRect(HWND tabs, int index, RECT* rect) {
    RemoteBuffer buffer(tabs, sizeof(RECT));
    return buffer.Valid() && SendMessageA(tabs, TCM_GETITEMRECT, index, buffer.Param()) &&
           buffer.Read(0, rect, sizeof *rect);
}

// TRUE asks for the rectangle of the text instead of the whole line. The message fails for an item
// that is not visible, and rect then stays as it was.
bool ReadTreeItemTextRect(HWND tree, HTREEITEM item, RECT* rect) {
    // The item goes in where the rectangle comes out.
    RemoteBuffer buffer(tree, sizeof(RECT));
    return buffer.Valid() && buffer.Write(0, &item, sizeof item) &&
           SendMessageA(tree, TVM_GETITEMRECT, TRUE, buffer.Param()) &&
           buffer.Read(0, rect, sizeof *rect);
}
