// SPDX-License-Identifier: BSD-2-Clause
// Driver commands on the main window: waiting for it, its layout, the
// filter list, the pane shown and its tabs, message boxes, OK and Cancel,
// and where the keyboard focus is.
#include "tests/configurator/e2e/configurator_windows.h"
#include "tests/configurator/e2e/control_reading.h"
#include "tests/configurator/e2e/driver_support.h"
#include "tests/configurator/e2e/remote_buffer.h"

#include <commctrl.h>

#include <cstdio>
#include <string>

namespace {

// Works the main window from outside, through its handles and window messages, and prints the
// outcome one fact a line. No state is kept between commands: each looks the windows up again and
// fails if the main window it needs is missing. Actions that may open a message box or close the
// window are posted, and the commands that follow up on them poll for at most kSettleMs. Responds
// then makes sure that the main window's thread has caught up before a result is printed.
constexpr DWORD kSettleMs = 5000;

// Prints the edges in the order left, top, right, bottom, not a width and height; right and bottom
// lie just outside the rectangle.
void PrintRect(const char* name, const RECT& rect) {
    std::printf("%s %ld %ld %ld %ld\n", name, rect.left, rect.top, rect.right, rect.bottom);
}

// A child's rectangle in its parent's client coordinates.
RECT ClientRectOf(HWND child) {
    RECT rect = {};
    GetWindowRect(child, &rect);
    // Both corners are converted in one call. With the parent's client area starting at 100,130 on
    // the screen, a child at 110,150 to 210,180 becomes 10,20 to 110,50.
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void PrintMessageBox(HWND box) {
    std::printf("box-caption %s\n", WindowText(box).c_str());
    std::printf("box-text %s\n", WindowText(GetDlgItem(box, kMessageBoxText)).c_str());
}

} // namespace

int WaitWindowCommand(const Arguments& args) {
    const DWORD timeoutMs = static_cast<DWORD>(NumberArgument(args, 0, 30) * 1000);
    HWND main = nullptr;
    // The lambda stores the window as it tests it, so main is the one that the successful poll
    // found.
    if (!WaitUntil(timeoutMs, [&] { return (main = FindMainWindow()) != nullptr; }))
        return Fail("no window titled \"%s\" within %lu ms", kMainTitle, timeoutMs);
    // The first layout is posted by the start pane's selection; let it run.
    if (!Responds(main)) return Fail("the main window does not answer");
    RECT rect = {};
    GetWindowRect(main, &rect);
    PrintRect("window", rect);
    return 0;
}

// The window line is in screen coordinates, the controls and the pane in the main window's client
// coordinates. A control or pane that is not there simply has no line, so a reader of the output
// must go by the names.
int LayoutCommand(const Arguments&) {
    HWND main = RequireMainWindow();
    if (main == nullptr) return 1;
    RECT window = {};
    GetWindowRect(main, &window);
    PrintRect("window", window);
    RECT client = {};
    GetClientRect(main, &client);
    std::printf("client %ld %ld\n", client.right, client.bottom);
    // The driver runs on the same screen, so the screen's dpi is its dpi too.
    HDC screen = GetDC(nullptr);
    std::printf("screen-dpi %d\n", GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
    const struct {
        const char* name;
        int id;
    } controls[] = {
        {"tree", kTreeControl}, {"separator", 1005}, {"ok", IDOK}, {"cancel", IDCANCEL}};
    for (const auto& control : controls) {
        HWND child = GetDlgItem(main, control.id);
        if (child != nullptr) PrintRect(control.name, ClientRectOf(child));
    }
    HWND pane = ShownPane(main);
    if (pane != nullptr) PrintRect("pane", ClientRectOf(pane));
    // Only the buttons of the common controls' version 6 know their ideal size.
    RemoteBuffer ideal(main, sizeof(SIZE));
    // The button writes a SIZE through lParam, hence the block in its own process. The size itself
    // is not read back: the message's result alone decides between 6 and 5.
    const bool version6 = ideal.Valid() && SendMessageA(GetDlgItem(main, IDOK), BCM_GETIDEALSIZE, 0,
                                                        ideal.Param()) != 0;
    std::printf("common-controls %d\n", version6 ? 6 : 5);
    return 0;
}

int ResizeCommand(const Arguments& args) {
    // The fallback of 0 makes a missing or unreadable number fail the same test as a zero size.
    const long width = NumberArgument(args, 0, 0), height = NumberArgument(args, 1, 0);
    if (width <= 0 || height <= 0) return Fail("resize needs a width and a height");
    HWND main = RequireMainWindow();
    if (main == nullptr) return 1;
    // With these flags the position and the null window are ignored, and only the size changes. It
    // is the outer size, frame included, so the client area comes out smaller.
    SetWindowPos(main, nullptr, 0, 0, int(width), int(height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The layout may grow the window again and posts its panes' moves; they
    // are done once the window answers twice.
    if (!Responds(main) || !Responds(main)) return Fail("the main window does not answer");
    // Prints the size that the window really took, which can differ from the one asked for. The
    // arguments are ignored there.
    return LayoutCommand(args);
}

int TreeCommand(const Arguments&) {
    HWND main = RequireMainWindow();
    if (main == nullptr) return 1;
    HWND tree = GetDlgItem(main, kTreeControl);
    if (tree == nullptr) return Fail("the main window has no filter list");
    const std::vector<TreeEntry> entries = ReadTree(tree);
    // The item, item-text and tree-selection lines all use the index in entries, so they can be
    // matched by number.
    std::printf("items %u\n", static_cast<unsigned>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        std::printf("item %u %s %s\n", static_cast<unsigned>(i), entries[i].bold ? "bold" : "plain",
                    entries[i].text.c_str());
    RECT client = {};
    GetClientRect(tree, &client);
    std::printf("tree-client %ld %ld\n", client.right, client.bottom);
    std::printf("tree-hscroll %s\n", (GetWindowLongA(tree, GWL_STYLE) & WS_HSCROLL) ? "yes" : "no");
    for (size_t i = 0; i < entries.size(); ++i) {
        RECT text = {};
        // An item without a readable rectangle gets no line, but the others keep their numbers: 0,
        // 1, 3 if item 2 fails.
        if (ReadTreeItemTextRect(tree, entries[i].item, &text))
            PrintRect(("item-text " + std::to_string(i)).c_str(), text);
    }
    // Handles are compared, not texts, so two filters of the same name stay distinct. A selected
    // item that is not among the entries prints no selection line.
    HTREEITEM selected = TreeView_GetSelection(tree);
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].item == selected)
            std::printf("tree-selection %u\n", static_cast<unsigned>(i));
    if (selected == nullptr) std::printf("tree-selection none\n");
    return 0;
}

int PaneCommand(const Arguments&) {
    HWND main = RequireMainWindow();
    if (main == nullptr) return 1;
    HWND pane = ShownPane(main);
    // Having no pane is an answer and returns 0, while a pane without a tab control is a failure.
    // A missing page is likewise an answer.
    if (pane == nullptr) {
        std::printf("pane none\n");
        return 0;
    }
    HWND tabs = GetDlgItem(pane, kTabControl);
    if (tabs == nullptr) return Fail("the pane shown has no tab control");
    const std::vector<std::string> texts = ReadTabs(tabs);
    std::printf("pane tabs %u selected %d\n", static_cast<unsigned>(texts.size()),
                TabCtrl_GetCurSel(tabs));
    for (size_t i = 0; i < texts.size(); ++i)
        std::printf("tab %u %s\n", static_cast<unsigned>(i), texts[i].c_str());
    HWND page = ShownPage(tabs);
    if (page == nullptr) {
        std::printf("page none\n");
        return 0;
    }
    // The page is told apart by the controls it has.
    std::printf("page");
    for (HWND child = GetWindow(page, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        // Leaves out children whose identifier is 0, negative or 0xFFFF, such as labels numbered
        // -1, since these do not tell one page from another.
        if (id > 0 && id < 0xFFFF) std::printf(" %d", id);
    }
    std::printf("\n");
    return 0;
}

// The name must match exactly, and of several equal names the last one is taken. A box, an
// unchanged selection and a made selection all return 0; the printed text tells which it was.
int SelectCommand(const Arguments& args) {
    if (args.empty()) return Fail("select needs a filter name");
    HWND main = RequireMainWindow();
    if (main == nullptr) return 1;
    HWND tree = GetDlgItem(main, kTreeControl);
    HTREEITEM item = nullptr;
    for (const TreeEntry& entry : ReadTree(tree))
        if (entry.text == args[0]) item = entry.item;
    if (item == nullptr) return Fail("no filter \"%s\" in the list", args[0].c_str());

    // Posted, as a click would be: the selection may open a message box,
    // which would hold a sent message until it is closed.
    PostMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    // The box is looked for first in each poll, so it is reported even if the selection has
    // changed as well. An item that was already selected ends the wait at once.
    HWND box = nullptr;
    const bool done = WaitUntil(kSettleMs, [&] {
        return (box = FindMessageBox(main)) != nullptr || TreeView_GetSelection(tree) == item;
    });
    if (box != nullptr) {
        PrintMessageBox(box);
        return 0;
    }
    if (!done) {
        std::printf("selection unchanged\n");
        return 0;
    }
    if (!Responds(main)) return Fail("the main window does not answer");
    std::printf("selected\n");
    return 0;
}

int TabCommand(const Arguments& args) {
    const long index = NumberArgument(args, 0, -1);
    if (index < 0) return Fail("tab needs a tab position");
    HWND main = RequireMainWindow();
    if (main == nullptr) return 1;
    HWND tabs = RequireShownTabs(main);
    if (tabs == nullptr) return 1;
    RECT rect = {};
    // This is also the check of the upper bound: with three tabs, position 3 has no rectangle and
    // fails here.
    if (!ReadTabRect(tabs, static_cast<int>(index), &rect)) return Fail("no tab %ld", index);

    // The tab control's own click handling asks its parent before it changes.
    const LPARAM point = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    // The click goes to the middle of the tab, in the control's client coordinates: edges 2,2 to
    // 62,22 give 32,12.
    PostMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageA(tabs, WM_LBUTTONUP, 0, point);
    HWND box = nullptr;
    const bool done = WaitUntil(kSettleMs, [&] {
        return (box = FindMessageBox(main)) != nullptr || TabCtrl_GetCurSel(tabs) == index;
    });
    // The tab changes before the pane hears of it and may refuse it with a
    // message box; the pane has answered once a message sent now is handled.
    if (!Responds(main)) return Fail("the main window does not answer");
    // The wait may have ended on the changed tab before the box existed, so it is looked for once
    // more. A box found now takes precedence over reporting the tab as changed.
    if (box == nullptr) box = FindMessageBox(main);
    if (box != nullptr) {
        PrintMessageBox(box);
        return 0;
    }
    if (!done) {
        std::printf("tab unchanged %d\n", TabCtrl_GetCurSel(tabs));
        return 0;
    }
    std::printf("tab %ld\n", index);
    return 0;
}

// Without a mode the box is printed and closed. In the gone mode, having no box from the start
// counts as success at once.
int BoxCommand(const Arguments& args) {
    const DWORD timeoutMs = static_cast<DWORD>(NumberArgument(args, 0, 5) * 1000);
    const std::string mode = args.size() > 1 ? args[1] : "close";
    if (mode != "close" && mode != "leave" && mode != "gone")
        return Fail("box takes close, leave or gone after the seconds");
    HWND main = RequireMainWindow();
    if (main == nullptr) return 1;
    HWND box = nullptr;
    if (mode == "gone") {
        if (!WaitUntil(timeoutMs, [&] { return FindMessageBox(main) == nullptr; }))
            return Fail("a message box is still open after %lu ms", timeoutMs);
        std::printf("no box\n");
        return Responds(main) ? 0 : Fail("the main window does not answer");
    }
    if (!WaitUntil(timeoutMs, [&] { return (box = FindMessageBox(main)) != nullptr; }))
        return Fail("no message box within %lu ms", timeoutMs);
    PrintMessageBox(box);
    if (mode == "leave") return 0;
    // Sends the box what its OK button would report, so the box needs neither the focus nor a
    // mouse position.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    if (!WaitUntil(kSettleMs, [&] { return !IsWindow(box); }))
        return Fail("the message box did not close");
    // The box disappears before the code that opened it goes on; an answer shows that the main
    // window's thread is handling messages again.
    if (!Responds(main)) return Fail("the main window does not answer");
    return 0;
}

int PressCommand(const Arguments& args) {
    if (args.empty() || (args[0] != "ok" && args[0] != "cancel"))
        return Fail("press needs ok or cancel");
    HWND main = RequireMainWindow();
    if (main == nullptr) return 1;
    HWND button = GetDlgItem(main, args[0] == "ok" ? IDOK : IDCANCEL);
    if (button == nullptr) return Fail("no %s button", args[0].c_str());
    // Posted, because the click may open a box or close the window, and a sent one would return
    // only after that. Its effect is not awaited here; the box and wait-gone commands do that.
    PostMessageA(button, BM_CLICK, 0, 0);
    std::printf("pressed %s\n", args[0].c_str());
    return 0;
}

int FocusCommand(const Arguments&) {
    HWND main = RequireMainWindow();
    if (main == nullptr) return 1;
    GUITHREADINFO thread = {};
    thread.cbSize = sizeof thread;
    // GetFocus would tell only about the driver's own thread, so the thread that owns the main
    // window is asked. The call requires cbSize to be set.
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &thread))
        return Fail("no focus information for the main window's thread");
    HWND focus = thread.hwndFocus;
    HWND pane = ShownPane(main);
    HWND tabs = pane != nullptr ? GetDlgItem(pane, kTabControl) : nullptr;
    HWND page = tabs != nullptr ? ShownPage(tabs) : nullptr;
    // Null is tested first because tabs may be null too, and the comparison below would then
    // report a missing focus as the tabs.
    if (focus == nullptr) {
        std::printf("focus none\n");
    } else if (GetParent(focus) == main) {
        const int id = GetDlgCtrlID(focus);
        const char* name = id == IDOK           ? "ok"
                           : id == IDCANCEL     ? "cancel"
                           : id == kTreeControl ? "tree"
                                                : nullptr;
        if (name != nullptr)
            std::printf("focus %s\n", name);
        else
            std::printf("focus main-control %d\n", id);
    } else if (focus == tabs) {
        std::printf("focus tabs\n");
    } else if (page != nullptr && GetParent(focus) == page) {
        std::printf("focus page-control %d\n", GetDlgCtrlID(focus));
    } else {
        // Reached for what is nested deeper, such as the edit field inside a page's drop-down
        // list, whose parent is the list and not the page.
        std::printf("focus other %s %d\n", ClassName(focus).c_str(), GetDlgCtrlID(focus));
    }
    return 0;
}

int WaitGoneCommand(const Arguments& args) {
    const DWORD timeoutMs = static_cast<DWORD>(NumberArgument(args, 0, 10) * 1000);
    // Searches by title alone and also finds a hidden window, so the main window counts as gone
    // once it no longer exists, not when it is merely hidden.
    if (!WaitUntil(timeoutMs, [] { return FindWindowA(nullptr, kMainTitle) == nullptr; }))
        return Fail("the main window is still open after %lu ms", timeoutMs);
    std::printf("closed\n");
    return 0;
}
