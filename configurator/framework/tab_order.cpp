// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/framework/tab_order.h"

#include <cstring>
#include <vector>

namespace {

struct TabOrderEntry {
    HWND window;
    bool stop;
};

bool IsDialogWindow(HWND window) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    return std::strcmp(name, "#32770") == 0;
}

// Every window that Tab can reach or pass through, in the order Tab visits
// them; hidden and disabled windows, and what is inside them, are left out.
void CollectTabOrder(HWND parent, std::vector<TabOrderEntry>& order) {
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        const LONG style = GetWindowLongA(child, GWL_STYLE);
        if ((style & WS_VISIBLE) == 0 || (style & WS_DISABLED) != 0) continue;
        order.push_back({child, (style & WS_TABSTOP) != 0});
        if ((GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0)
            CollectTabOrder(child, order);
    }
}

// The place of window, or of the nearest window around it, in the order; -1
// when neither it nor any window around it below the dialog is there.
int PlaceInOrder(const std::vector<TabOrderEntry>& order, HWND dialog, HWND window) {
    for (; window != nullptr && window != dialog; window = GetAncestor(window, GA_PARENT)) {
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i].window == window) return static_cast<int>(i);
    }
    return -1;
}

} // namespace

HWND AfxOwningDialog(HWND dialog) {
    for (;;) {
        const LONG style = GetWindowLongA(dialog, GWL_STYLE);
        HWND parent = GetAncestor(dialog, GA_PARENT);
        if ((style & WS_CHILD) == 0 || (style & DS_CONTROL) == 0 || parent == nullptr ||
            !IsDialogWindow(parent))
            return dialog;
        dialog = parent;
    }
}

HWND AfxNextTabStop(HWND dialog, HWND from, bool backwards) {
    std::vector<TabOrderEntry> order;
    CollectTabOrder(dialog, order);
    const int count = static_cast<int>(order.size());
    const int step = backwards ? -1 : 1;
    int place = from != nullptr ? PlaceInOrder(order, dialog, from) : -1;
    // From outside, the first step lands on the first (or the last) window.
    if (place < 0) place = backwards ? count : -1;
    for (int n = 1; n <= count; ++n) {
        const int i = ((place + step * n) % count + count) % count;
        if (order[static_cast<size_t>(i)].stop) return order[static_cast<size_t>(i)].window;
    }
    return nullptr;
}

BOOL AfxStepTabFocus(HWND dialog, const MSG* message) {
    if (message->message != WM_KEYDOWN || message->wParam != VK_TAB) return FALSE;
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return FALSE;
    if (message->hwnd != dialog && !IsChild(dialog, message->hwnd)) return FALSE;
    // A control that takes Tab keys (a multi-line edit) moves on by itself.
    const LRESULT wants = SendMessageA(message->hwnd, WM_GETDLGCODE, message->wParam,
                                       reinterpret_cast<LPARAM>(message));
    if ((wants & (DLGC_WANTTAB | DLGC_WANTMESSAGE)) != 0) return FALSE;

    HWND owning = AfxOwningDialog(dialog);
    HWND next = AfxNextTabStop(owning, GetFocus(), GetKeyState(VK_SHIFT) < 0);
    if (next == nullptr) return FALSE;
    // As the dialog manager does it: an edit's text is selected, and the
    // default push button follows the focus.
    SendMessageA(owning, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
    return TRUE;
}
