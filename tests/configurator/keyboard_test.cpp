// SPDX-License-Identifier: BSD-2-Clause
// The main window by keyboard: the Tab order through the tree, the shown
// pane's tab control and page and the buttons; Enter; the keys that choose
// a pane's page.
#include "configurator/configurator_dialog.h"
#include "configurator/product.h"
#include "configurator/property_page_host.h"
#include "configurator/resource_ids.h"
#include "tests/configurator/fake_filter.h"
#include "tests/configurator/fake_property_page.h"
#include "tests/configurator/message_box_watcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using testing::ElementsAre;

// Drives a real configurator window with posted key messages and checks where the focus, the
// selected tab and the visible page end up. The fixture builds panes whose pages are fakes made
// through registered class factories, so a test adds its panes, opens the dialog, sets the focus
// and then presses keys. Results are read from the live windows, from the shared log of calls that
// the fake pages receive, and from the message boxes recorded since the dialog was opened. A
// modifier counts as held only in the thread's keyboard state, which is put back after each key
// press.
struct Modifiers {
    bool control = false;
    bool shift = false;
};
constexpr Modifiers kPlain{};
constexpr Modifiers kControl{true, false};
constexpr Modifiers kShift{false, true};
constexpr Modifiers kControlShift{true, true};

// Presses a key the way the message loop meets it: its messages are posted
// to the window that has the focus and handled while the modifiers are held.
void Press(UINT key, Modifiers modifiers = kPlain) {
    // Posted key messages do not change the thread's key state, so Ctrl and Shift have to be
    // written into it for code that asks GetKeyState. The high bit, 0x80, marks a key as down.
    BYTE saved[256];
    GetKeyboardState(saved);
    BYTE held[256];
    std::memcpy(held, saved, sizeof held);
    held[VK_CONTROL] = held[VK_LCONTROL] = modifiers.control ? 0x80 : 0;
    held[VK_SHIFT] = held[VK_LSHIFT] = modifiers.shift ? 0x80 : 0;
    SetKeyboardState(held);
    // Taken once, so that the key-up goes to the window that got the key-down even when the key
    // moved the focus.
    HWND target = GetFocus();
    PostMessageA(target, WM_KEYDOWN, key, 1);
    PumpMessages();
    // Bits 30 and 31 mark a key that was down and is being released; the low word is the repeat
    // count, 1.
    PostMessageA(target, WM_KEYUP, key, 0xC0000001);
    PumpMessages();
    SetKeyboardState(saved);
}

class KeyboardTest : public testing::Test {
  protected:
    void SetUp() override {
        // The log is shared by all fakes in the process, so calls from an earlier test would
        // otherwise be counted here.
        ComEvents().clear();
        FakeFilterBehaviour behaviour;
        behaviour.name = "Filter";
        filter_.Attach(new FakeFilter(behaviour));
        // QueryInterface adds a reference of its own, so filter_ and filter_unknown_ each hold one
        // on the same fake.
        filter_->QueryInterface(IID_IUnknown, filter_unknown_.ReleaseAndGetVoidAddressOf());
    }

    void TearDown() override {
        // The dialog goes first because it was given plain pointers to the hosts.
        // EnterIsOkWhereverTheFocusIsButOnCancel also calls this between rounds, so it has to work
        // more than once in a test.
        dialog_.reset();
        hosts_.clear();
        PumpMessages();
    }

    // A pane over pages of these names; those in broken cannot be activated.
    PropertyPageHost& AddPane(const char* name, std::vector<const char*> pages,
                              std::vector<const char*> broken = {}) {
        std::vector<CLSID> ids;
        for (const char* page : pages) {
            // Only the name is given; size, title and results keep the defaults of
            // FakePageBehaviour, so the page activates unless broken names it.
            FakePageBehaviour behaviour{page};
            for (const char* name : broken)
                if (std::strcmp(name, page) == 0) behaviour.activate_result = E_FAIL;
            ids.push_back(classes_.Add(behaviour));
        }
        IUnknown* objects[] = {filter_unknown_.Get()};
        hosts_.push_back(std::make_unique<PropertyPageHost>(
            name, 1, objects, static_cast<ULONG>(ids.size()), ids.data(), velm::kPageLocale));
        dialog_->AddPane(hosts_.back().get(), 0);
        return *hosts_.back();
    }

    // Panes are added before this in every test. A failed assertion here leaves only this
    // function, not the test that called it.
    void Open() {
        ASSERT_TRUE(dialog_->Create(IDD_CONFIGURATOR));
        dialog_->ShowWindow(SW_SHOWNORMAL);
        PumpMessages();
        // Cleared after the pump, so that tests count only the boxes that their own keys bring up.
        boxes_.Clear();
    }

    HWND Control(int id) const { return GetDlgItem(dialog_->m_hWnd, id); }
    HWND Tabs(size_t pane = 0) const { return GetDlgItem(hosts_[pane]->m_hWnd, IDC_PAGE_TABS); }
    // The page must be alive, since the result of Find is used unchecked. Its window may still be
    // null, which IsWindowVisible reports as not visible.
    static HWND PageWindow(const char* page) { return FakePropertyPage::Find(page)->window; }
    int SelectedTab(size_t pane = 0) const {
        return static_cast<int>(SendMessageA(Tabs(pane), TCM_GETCURSEL, 0, 0));
    }
    void Focus(HWND window) {
        SetFocus(window);
        PumpMessages();
        // Checked after the pump, so a handler that moves the focus elsewhere is noticed before
        // any key is pressed.
        ASSERT_EQ(GetFocus(), window);
    }

    // The window with the focus, named for the test's messages.
    std::string FocusName() const {
        HWND focus = GetFocus();
        if (focus == Control(IDC_FILTER_TREE)) return "tree";
        if (focus == Control(IDOK)) return "ok";
        if (focus == Control(IDCANCEL)) return "cancel";
        // The tab control of any pane gives the same name, so a test with several panes has to
        // tell them apart by their pages.
        for (size_t i = 0; i < hosts_.size(); ++i)
            if (focus == Tabs(i)) return "tabs";
        // Pages with names other than these three come out as "another window".
        for (const char* page : {"A", "B", "C"}) {
            FakePropertyPage* fake = FakePropertyPage::Find(page);
            if (fake != nullptr && focus == fake->window) return page;
        }
        return focus == nullptr ? "nothing" : "another window";
    }

    std::vector<std::string> FocusAfterEachPress(UINT key, Modifiers modifiers, int presses) {
        std::vector<std::string> names;
        for (int i = 0; i < presses; ++i) {
            Press(key, modifiers);
            names.push_back(FocusName());
        }
        return names;
    }

    FakePageClasses classes_;
    MessageBoxWatcher boxes_;
    ComPtr<IBaseFilter> filter_;
    ComPtr<IUnknown> filter_unknown_;
    // Held by pointer so that a host keeps its address when the vector grows; the dialog and the
    // callers of AddPane refer to it.
    std::vector<std::unique_ptr<PropertyPageHost>> hosts_;
    // Declared last and so destroyed first, before the hosts it points to and before the page
    // classes are unregistered.
    std::unique_ptr<ConfiguratorDialog> dialog_ = std::make_unique<ConfiguratorDialog>("Title");
};

TEST_F(KeyboardTest, TabGoesFromTheTreeThroughTheShownPageToTheButtonsAndBack) {
    AddPane("first", {"A", "B"});
    Open();
    Focus(Control(IDC_FILTER_TREE));
    // Five presses make one full round, ending at the tree where they began; the Shift round then
    // walks the same stops backwards.
    EXPECT_THAT(FocusAfterEachPress(VK_TAB, kPlain, 5),
                ElementsAre("tabs", "A", "ok", "cancel", "tree"));
    EXPECT_THAT(FocusAfterEachPress(VK_TAB, kShift, 5),
                ElementsAre("cancel", "ok", "A", "tabs", "tree"));

    // The hidden page is passed over.
    Focus(Tabs());
    Press(VK_RIGHT);
    ASSERT_EQ(SelectedTab(), 1);
    EXPECT_THAT(FocusAfterEachPress(VK_TAB, kPlain, 2), ElementsAre("B", "ok"));
    EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(KeyboardTest, TabPassesOverAPaneThatIsHidden) {
    AddPane("first", {"A"});
    AddPane("second", {"B"});
    Open();
    ASSERT_TRUE(dialog_->Tree().SelectItem(dialog_->Filters()[1].item));
    PumpMessages();
    ASSERT_EQ(dialog_->CurrentPosition(), 1);
    Focus(Control(IDC_FILTER_TREE));
    // "tabs" fits either pane, so it is "B" straight after it that shows the first pane was
    // skipped.
    EXPECT_THAT(FocusAfterEachPress(VK_TAB, kPlain, 3), ElementsAre("tabs", "B", "ok"));
}

TEST_F(KeyboardTest, EnterIsOkWhereverTheFocusIsButOnCancel) {
    for (int place = 0; place < 5; ++place) {
        SCOPED_TRACE(place);
        // Enter hides the window, so each place needs a new one. Clearing the hosts as well makes
        // the new pane number 0 again, which Tabs() relies on.
        TearDown();
        dialog_ = std::make_unique<ConfiguratorDialog>("Title");
        AddPane("first", {"A"});
        Open();
        const HWND places[] = {Control(IDC_FILTER_TREE), Tabs(), PageWindow("A"), Control(IDOK),
                               Control(IDCANCEL)};
        // As Tab moves it: the default button follows the focus.
        SendMessageA(dialog_->m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(places[place]), TRUE);
        PumpMessages();
        ASSERT_EQ(GetFocus(), places[place]);
        // Drops the calls made while opening and moving the focus, leaving only what Enter causes.
        ComEvents().clear();
        Press(VK_RETURN);
        // OK asks the page whether it changed; Cancel, the focused button, does not.
        if (places[place] == Control(IDCANCEL))
            EXPECT_TRUE(ComEvents().empty());
        else
            EXPECT_THAT(ComEvents(), ElementsAre("A.IsPageDirty"));
        EXPECT_FALSE(IsWindowVisible(dialog_->m_hWnd));
    }
}

struct PageKey {
    UINT key;
    Modifiers modifiers;
    int tab; // selected afterwards
};

TEST_F(KeyboardTest, ControlKeysChooseTheNextAndPreviousPageWhereverTheFocusIs) {
    AddPane("first", {"A", "B", "C"});
    Open();
    // Each row starts from the tab the row before it left: 0, 1, 2, round to 0, back round to 2,
    // 1, 0, 2 and round to 0. Shift turns Ctrl+Tab around but not Ctrl+Page Down. The list must
    // end on tab 0, as the next focus place starts with it again.
    const PageKey keys[] = {{VK_TAB, kControl, 1},   {VK_NEXT, kControl, 2},
                            {VK_TAB, kControl, 0},   {VK_TAB, kControlShift, 2},
                            {VK_PRIOR, kControl, 1}, {VK_PRIOR, kControl, 0},
                            {VK_PRIOR, kControl, 2}, {VK_NEXT, kControlShift, 0}};
    const char* pages[] = {"A", "B", "C"};
    for (int place = 0; place < 4; ++place) {
        // The page's own window is left out because there the focus follows the chosen page, which
        // FocusInThePageLeftMovesIntoThePageChosen checks.
        const HWND places[] = {Control(IDC_FILTER_TREE), Tabs(), Control(IDOK), Control(IDCANCEL)};
        Focus(places[place]);
        for (const PageKey& key : keys) {
            SCOPED_TRACE(testing::Message() << "focus " << place << ", key " << key.key);
            Press(key.key, key.modifiers);
            EXPECT_EQ(SelectedTab(), key.tab);
            for (int page = 0; page < 3; ++page)
                EXPECT_EQ(IsWindowVisible(PageWindow(pages[page])) != FALSE, page == key.tab);
            EXPECT_EQ(GetFocus(), places[place]);
        }
    }
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_TRUE(IsWindowVisible(dialog_->m_hWnd));
}

TEST_F(KeyboardTest, FocusInThePageLeftMovesIntoThePageChosen) {
    AddPane("first", {"A", "B"});
    Open();
    // Choosing B hides the window that has the focus, so the focus has to move along or keys would
    // go to a hidden control.
    Focus(PageWindow("A"));
    Press(VK_TAB, kControl);
    EXPECT_EQ(SelectedTab(), 1);
    EXPECT_EQ(FocusName(), "B");
    Press(VK_PRIOR, kControl);
    EXPECT_EQ(SelectedTab(), 0);
    EXPECT_EQ(FocusName(), "A");
}

TEST_F(KeyboardTest, ArrowsOnTheTabControlChoosePagesWithoutGoingRound) {
    AddPane("first", {"A", "B", "C"});
    Open();
    Focus(Tabs());
    // Right at tab 2 and Left at tab 0 change nothing, which shows there is no wrapping; Down and
    // Up act as Right and Left. Only the key is passed to Press, so rows here have to be plain.
    const PageKey keys[] = {{VK_RIGHT, kPlain, 1}, {VK_DOWN, kPlain, 2}, {VK_RIGHT, kPlain, 2},
                            {VK_LEFT, kPlain, 1},  {VK_UP, kPlain, 0},   {VK_LEFT, kPlain, 0}};
    for (const PageKey& key : keys) {
        SCOPED_TRACE(key.key);
        Press(key.key);
        EXPECT_EQ(SelectedTab(), key.tab);
        EXPECT_EQ(FocusName(), "tabs");
    }
    // Elsewhere the arrows are the focused control's own.
    Focus(PageWindow("A"));
    Press(VK_RIGHT);
    EXPECT_EQ(SelectedTab(), 0);
    EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(KeyboardTest, KeysRefuseAPageNotActivatedAsAClickDoes) {
    AddPane("first", {"A", "B", "C"}, {"B"});
    Open();
    ASSERT_EQ(SelectedTab(), 0);
    Focus(PageWindow("A"));
    // Needed for the count of "A.Show(hide)" below, which must cover only the refused attempt.
    ComEvents().clear();

    Press(VK_TAB, kControl);
    EXPECT_THAT(boxes_.Texts(), ElementsAre(kPageCannotBeActivated));
    EXPECT_TRUE(boxes_.Shown()[0].has_icon);
    EXPECT_EQ(SelectedTab(), 0);
    EXPECT_TRUE(IsWindowVisible(PageWindow("A")));
    // Page A was never hidden, not even briefly to be shown again after B failed.
    EXPECT_EQ(CountEvent("A.Show(hide)"), 0u);

    // Each attempt is refused again: the refused page is not passed over.
    Focus(Tabs());
    Press(VK_RIGHT);
    EXPECT_EQ(boxes_.Shown().size(), 2u);
    EXPECT_EQ(SelectedTab(), 0);
    // Going back from tab 0 wraps to C without trying B, so the number of boxes stays at two.
    Press(VK_TAB, kControlShift);
    EXPECT_EQ(boxes_.Shown().size(), 2u);
    EXPECT_EQ(SelectedTab(), 2);
    EXPECT_TRUE(IsWindowVisible(PageWindow("C")));
}

} // namespace
