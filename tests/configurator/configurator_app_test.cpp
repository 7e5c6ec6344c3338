// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/configurator_app.h"

#include "configurator/configurator_dialog.h"
#include "configurator/resource_ids.h"

#include "tests/configurator/fake_device_enumerator.h"
#include "tests/configurator/message_box_watcher.h"
#include "tests/configurator/window_helpers.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ConfiguratorApp, EndsAtOnceWhenThisThreadAlreadyHasCom) {
    // The test thread's apartment is already there: CoInitialize answers
    // S_FALSE, and the program must show nothing.
    ComEvents().clear();
    FakeEnumeratorBehaviour behaviour;
    FakeSystemDeviceEnum enumerator(behaviour);
    MessageBoxWatcher boxes;
    ConfiguratorApp app;
    EXPECT_FALSE(app.InitInstance());
    CoUninitialize(); // the S_FALSE call counts like any other
    EXPECT_EQ(CountEvent("DevEnum.CreateClassEnumerator"), 0u);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST(ConfiguratorApp, RunsTheWholeProgramOnAFreshThread) {
    // A thread of its own starts without COM, as the program does, and the
    // system's own device enumerator answers for the package's category.
    std::string title;
    bool visible = false;
    BOOL result = TRUE;
    std::vector<std::string> messages;
    std::thread program([&] {
        MessageBoxWatcher boxes;
        ConfiguratorApp app;
        ModalSteps steps([&] {
            CWnd* main = AfxGetMainWnd();
            if (main == nullptr || main->m_hWnd == nullptr) return;
            title = WindowText(main->m_hWnd);
            visible = IsWindowVisible(main->m_hWnd) != FALSE;
            PostMessageA(main->m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        steps.Start();
        result = app.InitInstance();
        messages = boxes.Texts();
        CoUninitialize();
    });
    program.join();
    EXPECT_FALSE(result);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(title, "Velm Q8 4.5 Configurator");
    EXPECT_TRUE(visible);
}

} // namespace

namespace {

// Records the commands that reach the application instead of running them.
class RecordingApp : public ConfiguratorApp {
  public:
    BOOL OnCmdMsg(UINT id, UINT code) override {
        commands.push_back(id);
        (void)code;
        return TRUE;
    }
    std::vector<UINT> commands;
};

TEST(ConfiguratorApp, MapsTheHelpCommandToTheFrameworkHelp) {
    ConfiguratorApp app;
    int helpRows = 0;
    for (const AFX_MSGMAP_ENTRY* entry = app.GetMessageMap()->entries; entry->thunk != nullptr;
         ++entry)
        if (entry->message == WM_COMMAND && entry->id == ID_HELP) ++helpRows;
    EXPECT_EQ(helpRows, 1);
}

TEST(ConfiguratorApp, F1InTheMainWindowReachesTheApplicationAsTheHelpCommand) {
    RecordingApp app;
    ConfiguratorDialog dialog("Title");
    app.m_pMainWnd = &dialog;
    ASSERT_TRUE(dialog.Create(IDD_CONFIGURATOR));
    HELPINFO help = {};
    help.cbSize = sizeof help;
    help.iContextType = HELPINFO_WINDOW;
    SendMessageA(dialog.m_hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    app.m_pMainWnd = nullptr;
    EXPECT_EQ(app.commands, std::vector<UINT>{ID_HELP});
}

} // namespace
