// SPDX-License-Identifier: BSD-2-Clause
// The end-to-end driver of the configurator: a small console program run
// under the same Wine as VelmConfig.exe that finds the configurator's
// windows and works them with window messages, the way the user's clicks
// and keys would. The test script runs one command per step.
#include "tests/configurator/e2e/driver_commands.h"

#include <cstdio>
#include <cstring>

namespace {

// Looks up the first argument in a table of commands, runs the one whose name matches exactly, and
// passes its return value on as the exit status. The same table supplies the usage text, so a new
// entry is both callable and listed. A missing or unknown command prints that list on stderr and
// ends with 2, which keeps it apart from the 0 and 1 of the commands themselves.
struct Command {
    const char* name;
    int (*run)(const Arguments&);
    const char* usage;
};

// Entries are searched and listed in this order, and the first match wins, so a name must occur
// once. The usage text is printed right after the name; an entry without arguments therefore
// starts with a colon, as in "tree : the filter list".
const Command kCommands[] = {
    {"wait-window", WaitWindowCommand, "SECONDS: wait for the main window"},
    {"layout", LayoutCommand, ": client size and control rectangles of the main window"},
    {"resize", ResizeCommand, "WIDTH HEIGHT: give the main window this size, then its layout"},
    {"tree", TreeCommand, ": the filter list"},
    {"pane", PaneCommand, ": the pane shown, its tabs and the page shown"},
    {"select", SelectCommand, "NAME: choose a filter in the list"},
    {"tab", TabCommand, "INDEX: click a tab of the pane shown"},
    {"box", BoxCommand,
     "SECONDS [close|leave|gone]: wait for a message box, print it and close it with OK (or leave "
     "it open); gone: wait until none is open"},
    {"press", PressCommand, "ok|cancel: click a button of the main window"},
    {"focus", FocusCommand, ": the control of the main window that has the keyboard focus"},
    {"wait-gone", WaitGoneCommand, "SECONDS: wait until the main window has closed"},
    {"check", CheckCommand, "ID 0|1: set a checkbox of the page shown"},
    {"number", NumberCommand, "ID TEXT: type into an edit control of the page shown"},
    {"choose", ChooseCommand, "ID INDEX: pick an entry of a drop-down list of the page shown"},
    {"read", ReadCommand, "ID: the state of a control of the page shown"},
    {"escape", EscapeCommand, "ID: press Escape in a control of the page shown"},
    {"page-info", PageInfoCommand,
     "NAME [MODULE DIALOG]: the size that the filter's first page gives, and that of the dialog "
     "template DIALOG of MODULE at this dpi"},
    {"page-geometry", PageGeometryCommand,
     ": the page shown, the part of it that can be seen and its controls, in its coordinates"},
    {"enumerate", EnumerateCommand, ": the package's category through the device enumerator"},
    {"manifest", ManifestCommand, "PATH: the application manifest that a program file carries"},
};

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2) {
        for (const Command& command : kCommands)
            if (std::strcmp(argv[1], command.name) == 0) {
                // The program and command names are dropped: "resize 800 600" has argc 4 and
                // passes {"800", "600"}. With the command alone, both pointers are equal and the
                // list is empty.
                const int status = command.run(Arguments(argv + 2, argv + argc));
                std::fflush(stdout);
                return status;
            }
    }
    std::fprintf(stderr, "usage: velmconfig_e2e_driver COMMAND [ARGUMENTS]\n");
    for (const Command& command : kCommands)
        std::fprintf(stderr, "  %s %s\n", command.name, command.usage);
    return 2;
}
