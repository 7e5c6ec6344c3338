// SPDX-License-Identifier: BSD-2-Clause
// Helpers that the driver's commands share: failure reports, arguments,
// and the windows that most commands start from.
#pragma once

#include "tests/configurator/e2e/driver_commands.h"

#include <windows.h>

// Prints the reason on stderr; returns the failure status.
int Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Argument index as a whole number, or fallback when it is missing or not a number.
long NumberArgument(const Arguments& args, size_t index, long fallback);

// The main window, or null after reporting that it is not there.
HWND RequireMainWindow();
// The tab control of the pane shown, or null after reporting why not.
HWND RequireShownTabs(HWND main);
// The page shown in the pane shown, or null after reporting why not.
HWND RequireShownPage(HWND main);
