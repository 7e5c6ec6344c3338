// SPDX-License-Identifier: BSD-2-Clause
#include "tests/configurator/e2e/driver_support.h"

#include "tests/configurator/e2e/configurator_windows.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// Gives the commands one way to fail and a chain of lookups from main window to pane, tabs and
// page. The lookup that finds nothing reports the reason through Fail and returns null, so a
// caller just returns 1 without a second message.
int Fail(const char* format, ...) {
    va_list list;
    va_start(list, format);
    std::vfprintf(stderr, format, list);
    va_end(list);
    std::fputc('\n', stderr);
    return 1;
}

long NumberArgument(const Arguments& args, size_t index, long fallback) {
    if (index >= args.size()) return fallback;
    char* end = nullptr;
    const long value = std::strtol(args[index].c_str(), &end, 10);
    // The whole argument must be a number: "12" gives 12, while "12x" and an empty argument give
    // the fallback.
    return end != args[index].c_str() && *end == '\0' ? value : fallback;
}

HWND RequireMainWindow() {
    HWND main = FindMainWindow();
    if (main == nullptr) Fail("no window titled \"%s\"", kMainTitle);
    return main;
}

HWND RequireShownTabs(HWND main) {
    HWND pane = ShownPane(main);
    if (pane == nullptr) {
        Fail("no pane is shown");
        return nullptr;
    }
    HWND tabs = GetDlgItem(pane, kTabControl);
    if (tabs == nullptr) Fail("the pane shown has no tab control");
    return tabs;
}

HWND RequireShownPage(HWND main) {
    HWND tabs = RequireShownTabs(main);
    if (tabs == nullptr) return nullptr;
    HWND page = ShownPage(tabs);
    if (page == nullptr) Fail("no page is shown");
    return page;
}
