// SPDX-License-Identifier: BSD-2-Clause
// The commands of the end-to-end driver. Each prints what it found, one
// fact a line, and returns the program's exit status: 0 when it could do
// what it was asked, 1 otherwise (with the reason on stderr).
#pragma once

#include <string>
#include <vector>

using Arguments = std::vector<std::string>;

// Main window: wait-window, layout, resize, tree, pane, select, tab, box, press, focus,
// wait-gone.
int WaitWindowCommand(const Arguments& args);
int LayoutCommand(const Arguments& args);
int ResizeCommand(const Arguments& args);
int TreeCommand(const Arguments& args);
int PaneCommand(const Arguments& args);
int SelectCommand(const Arguments& args);
int TabCommand(const Arguments& args);
int BoxCommand(const Arguments& args);
int PressCommand(const Arguments& args);
int FocusCommand(const Arguments& args);
int WaitGoneCommand(const Arguments& args);

// Controls of the page shown: check, number, choose, read, escape.
int CheckCommand(const Arguments& args);
int NumberCommand(const Arguments& args);
int ChooseCommand(const Arguments& args);
int ReadCommand(const Arguments& args);
int EscapeCommand(const Arguments& args);

// A page's size: page-info (what a filter's page says of itself, and its
// dialog template at this dpi), page-geometry (the page shown and its controls).
int PageInfoCommand(const Arguments& args);
int PageGeometryCommand(const Arguments& args);

// The program file's application manifest: manifest.
int ManifestCommand(const Arguments& args);

// The package's category as the system device enumerator sees it: enumerate.
int EnumerateCommand(const Arguments& args);
