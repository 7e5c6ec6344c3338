// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/configurator_dialog.h"

#include "configurator/resource_ids.h"
#include "tests/configurator/fake_com.h"
#include "tests/configurator/test_pane.h"
#include "tests/configurator/window_helpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using testing::ElementsAre;

// Fixture for driving a real dialog window with panes whose answers a test can set. Each pane
// writes its calls to the shared event log as "name.Call", so a test can check both what the
// windows look like and which calls were made, in which order.
class ConfiguratorDialogTest : public testing::Test {
  protected:
    // The log is shared by the whole process, so events left by an earlier test would otherwise
    // show up in this one's exact lists.
    void SetUp() override { ComEvents().clear(); }

    // The dialog has to go first: it was given raw pointers to the panes, and its end is what must
    // clear their window handles.
    void TearDown() override {
        dialog_.reset(); // destroys the window and with it the pane windows
        for (auto& pane : panes_) EXPECT_EQ(pane->m_hWnd, nullptr);
        panes_.clear();
        // Drains what the destroyed windows left in this thread's queue, so the next test does not
        // receive it.
        PumpMessages();
    }

    // The fixture owns the pane and the dialog gets a plain pointer. The returned reference stays
    // valid when more panes are added, because the vector moves only the unique_ptrs. Tests add
    // their panes before Open, which fills the tree and shows the first one.
    TestPane& AddPane(const char* name) {
        panes_.push_back(std::make_unique<TestPane>(name));
        dialog_->AddPane(panes_.back().get(), 0);
        return *panes_.back();
    }

    // A failed ASSERT here leaves only this function, not the calling test, which would then go on
    // without a window.
    void Open() {
        ASSERT_TRUE(dialog_->Create(IDD_CONFIGURATOR));
        dialog_->ShowWindow(SW_SHOWNORMAL);
        PumpMessages();
    }

    HWND Control(int id) const { return GetDlgItem(dialog_->m_hWnd, id); }
    // The position is the order of AddPane, from 0. It is not checked, so it must be below the
    // number of panes added.
    HTREEITEM Item(size_t position) const { return dialog_->Filters()[position].item; }
    bool Bold(size_t position) const {
        return (dialog_->Tree().GetItemState(Item(position), TVIS_BOLD) & TVIS_BOLD) != 0;
    }
    // Asks the tree control itself for the text, so it is the label in the control that is
    // compared and not the dialog's own record of it.
    std::string ItemText(size_t position) const {
        char text[300] = {};
        TVITEMA item = {};
        item.mask = TVIF_TEXT;
        item.hItem = Item(position);
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(dialog_->Tree().m_hWnd, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        return text;
    }

    // Members are destroyed in reverse order, so on their own the panes would go before the
    // dialog; TearDown resets this one explicitly to turn that round.
    std::unique_ptr<ConfiguratorDialog> dialog_ = std::make_unique<ConfiguratorDialog>("Title");
    std::vector<std::unique_ptr<TestPane>> panes_;
};

TEST_F(ConfiguratorDialogTest, TakesTheTitleAndTheIcon) {
    AddPane("one");
    Open();
    EXPECT_EQ(WindowText(dialog_->m_hWnd), "Title");
    ASSERT_NE(dialog_->Icon(), nullptr);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(dialog_->m_hWnd, WM_GETICON, ICON_BIG, 0)),
              dialog_->Icon());
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(dialog_->m_hWnd, WM_GETICON, ICON_SMALL, 0)),
              dialog_->Icon());
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(dialog_->m_hWnd, WM_QUERYDRAGICON, 0, 0)),
              dialog_->Icon());
    // The tree has no image list: its entries are text only.
    EXPECT_EQ(SendMessageA(dialog_->Tree().m_hWnd, TVM_GETIMAGELIST, TVSIL_NORMAL, 0), 0);
}

TEST_F(ConfiguratorDialogTest, ListsThePanesAndShowsTheFirstWithItsEntryBold) {
    TestPane& first = AddPane("first");
    TestPane& second = AddPane("second");
    AddPane("third");
    Open();

    ASSERT_EQ(dialog_->Tree().GetCount(), 3u);
    EXPECT_EQ(ItemText(0), "first");
    EXPECT_EQ(ItemText(1), "second");
    EXPECT_EQ(ItemText(2), "third");
    for (size_t i = 0; i < 3; ++i) {
        // The item data holds the pane's position, which ties a tree entry back to its pane.
        EXPECT_EQ(dialog_->Tree().GetItemData(Item(i)), i);
        EXPECT_EQ(Bold(i), i == 0) << i;
    }
    // The start pane is marked by bold type alone; the tree has no selection yet, although
    // position 0 is current.
    EXPECT_EQ(dialog_->Tree().GetSelectedItem(), nullptr);
    EXPECT_EQ(dialog_->CurrentPosition(), 0);
    EXPECT_TRUE(HasVisibleStyle(first.m_hWnd));
    EXPECT_EQ(GetParent(first.m_hWnd), dialog_->m_hWnd);
    // Pane windows are made on first showing, so a pane that was never chosen has none.
    EXPECT_EQ(second.m_hWnd, nullptr);
}

TEST_F(ConfiguratorDialogTest, TreeSelectionSwitchesPanesAndLeavesTheBoldMark) {
    TestPane& first = AddPane("first");
    TestPane& second = AddPane("second");
    Open();

    // Goes through the tree, as a user's choice does, so the dialog has to react to the control's
    // selection change.
    EXPECT_TRUE(dialog_->Tree().SelectItem(Item(1)));
    PumpMessages();
    EXPECT_EQ(dialog_->CurrentPosition(), 1);
    EXPECT_FALSE(HasVisibleStyle(first.m_hWnd));
    EXPECT_TRUE(HasVisibleStyle(second.m_hWnd));
    EXPECT_EQ(dialog_->Tree().GetSelectedItem(), Item(1));

    EXPECT_TRUE(dialog_->Tree().SelectItem(Item(0)));
    PumpMessages();
    EXPECT_EQ(dialog_->CurrentPosition(), 0);
    EXPECT_TRUE(HasVisibleStyle(first.m_hWnd));
    EXPECT_FALSE(HasVisibleStyle(second.m_hWnd));
    // Bold stays with the entry shown at the start and does not follow the selection.
    EXPECT_TRUE(Bold(0));
    EXPECT_FALSE(Bold(1));
    // Activated by Open, asked to leave for the second pane, then activated again on the way back.
    // The second pane is likewise asked before it is left.
    EXPECT_THAT(EventsOf("first."),
                ElementsAre("first.OnPageActivate", "first.CanLeavePage", "first.OnPageActivate"));
    EXPECT_THAT(EventsOf("second."), ElementsAre("second.OnPageActivate", "second.CanLeavePage"));
}

TEST_F(ConfiguratorDialogTest, ChoosingTheShownEntryChangesNothing) {
    AddPane("first");
    AddPane("second");
    Open();
    // Drops the activation that Open recorded, so that an empty log below means the choice caused
    // no call.
    ComEvents().clear();
    // Nothing is selected after Open, so this is a real selection change in the tree; the dialog
    // must notice that position 0 is already shown.
    EXPECT_TRUE(dialog_->Tree().SelectItem(Item(0)));
    EXPECT_TRUE(ComEvents().empty());
    EXPECT_EQ(dialog_->CurrentPosition(), 0);
}

TEST_F(ConfiguratorDialogTest, RefusedSelectionsKeepTheShownPane) {
    TestPane& first = AddPane("first");
    TestPane& second = AddPane("second");
    Open();

    // With two panes the valid positions are 0 and 1, so these two lie just outside on either
    // side.
    EXPECT_FALSE(dialog_->SelectFilter(-1));
    EXPECT_FALSE(dialog_->SelectFilter(2));

    second.activate = false;
    dialog_->Tree().SelectItem(Item(1));
    PumpMessages();
    EXPECT_EQ(dialog_->CurrentPosition(), 0);
    // The tree must not go on pointing at a pane that is not shown.
    EXPECT_NE(dialog_->Tree().GetSelectedItem(), Item(1));
    EXPECT_TRUE(HasVisibleStyle(first.m_hWnd));
    // The refused pane's window was made and stays hidden.
    ASSERT_NE(second.m_hWnd, nullptr);
    EXPECT_FALSE(HasVisibleStyle(second.m_hWnd));

    // The second pane is willing again, so only the first pane's refusal to leave can stop this
    // switch.
    second.activate = true;
    first.can_leave = false;
    EXPECT_FALSE(dialog_->SelectFilter(1));
    EXPECT_EQ(dialog_->CurrentPosition(), 0);
    EXPECT_TRUE(HasVisibleStyle(first.m_hWnd));
    EXPECT_FALSE(HasVisibleStyle(second.m_hWnd));
}

TEST_F(ConfiguratorDialogTest, StartPaneThatRefusesLeavesNoPaneShown) {
    TestPane& first = AddPane("first");
    TestPane& second = AddPane("second");
    first.activate = false;
    Open();
    // -1 stands for no pane shown; a later choice can still bring one up from that state.
    EXPECT_EQ(dialog_->CurrentPosition(), -1);
    EXPECT_FALSE(HasVisibleStyle(first.m_hWnd));
    EXPECT_TRUE(dialog_->SelectFilter(1));
    EXPECT_TRUE(HasVisibleStyle(second.m_hWnd));
    // Nothing was shown before, so nothing was asked to leave.
    EXPECT_EQ(CountEvent("first.CanLeavePage"), 0u);
}

TEST_F(ConfiguratorDialogTest, LaysOutA600By400ClientArea) {
    TestPane& pane = AddPane("pane");
    // Small enough to fit the page area, so that the window is not enlarged and the fixed numbers
    // below hold.
    pane.minimum_width = 100;
    pane.minimum_height = 100;
    Open();
    // Taken before the resize, because the top edge is expected to stay where it was while the
    // other edges follow the client area.
    const int pageTop = RectInParent(Control(IDC_PAGE_AREA)).top;
    const RECT treeBefore = RectInParent(Control(IDC_FILTER_TREE));
    const RECT cancelBefore = RectInParent(Control(IDCANCEL));
    SetClientSize(dialog_->m_hWnd, 600, 400);
    PumpMessages();
    // If the window did not get exactly this size, every coordinate below would be wrong, so the
    // test stops here.
    ASSERT_EQ(ClientSize(dialog_->m_hWnd).cx, 600);
    ASSERT_EQ(ClientSize(dialog_->m_hWnd).cy, 400);

    // The right edge keeps 4 from the client's edge (600 - 4 = 596) and the bottom keeps 48 (400 -
    // 48 = 352). The control is hidden and only marks the rectangle that the pane fills.
    const RECT area = RectInParent(Control(IDC_PAGE_AREA));
    EXPECT_EQ(area.left, 164);
    EXPECT_EQ(area.top, pageTop);
    EXPECT_EQ(area.right, 596);
    EXPECT_EQ(area.bottom, 352);
    EXPECT_FALSE(HasVisibleStyle(Control(IDC_PAGE_AREA)));

    const RECT paneRect = RectInParent(pane.m_hWnd);
    EXPECT_EQ(paneRect.left, 164);
    EXPECT_EQ(paneRect.top, pageTop);
    EXPECT_EQ(paneRect.right, 596);
    EXPECT_EQ(paneRect.bottom, 352);

    const RECT line = RectInParent(Control(IDC_SEPARATOR));
    EXPECT_EQ(line.left, 164);
    EXPECT_EQ(line.right, 596);
    EXPECT_EQ(line.bottom, 360);

    // The tree keeps its top left corner and a width of 149, and stretches down to the separator's
    // bottom edge, 400 - 40 = 360.
    const RECT tree = RectInParent(Control(IDC_FILTER_TREE));
    EXPECT_EQ(tree.left, treeBefore.left);
    EXPECT_EQ(tree.top, treeBefore.top);
    EXPECT_EQ(tree.right - tree.left, 149);
    EXPECT_EQ(tree.bottom, 360);

    // The buttons follow the bottom right corner without changing size: Cancel ends at 600 - 10 =
    // 590 and starts at 400 - 30 = 370, and OK ends 5 to the left of it.
    const RECT cancel = RectInParent(Control(IDCANCEL));
    const RECT ok = RectInParent(Control(IDOK));
    EXPECT_EQ(cancel.right, 590);
    EXPECT_EQ(cancel.top, 370);
    EXPECT_EQ(cancel.right - cancel.left, cancelBefore.right - cancelBefore.left);
    EXPECT_EQ(cancel.bottom - cancel.top, cancelBefore.bottom - cancelBefore.top);
    EXPECT_EQ(ok.right, cancel.left - 5);
    EXPECT_EQ(ok.top, 370);
    EXPECT_EQ(ok.right - ok.left, cancel.right - cancel.left);
    EXPECT_EQ(ok.bottom - ok.top, cancel.bottom - cancel.top);
}

TEST_F(ConfiguratorDialogTest, GrowsByTheShortfallWhenThePaneDoesNotFit) {
    TestPane& pane = AddPane("pane");
    pane.minimum_width = 100;
    pane.minimum_height = 100;
    Open();
    SetClientSize(dialog_->m_hWnd, 600, 400);
    PumpMessages();
    const int pageTop = RectInParent(Control(IDC_PAGE_AREA)).top;
    RECT before;
    GetWindowRect(dialog_->m_hWnd, &before);

    // The page area of 600 x 400 is 432 wide and 352 - top high.
    pane.minimum_width = 432 + 50;
    // The pane now needs 50 more in width and 30 more in height than the area offers, whatever the
    // top edge is, since it cancels out.
    pane.minimum_height = 352 - pageTop + 30;
    // Changing the minimum lays nothing out by itself, and setting the same size again would bring
    // no WM_SIZE, so the message is sent directly.
    SendMessageA(dialog_->m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(600, 400));
    PumpMessages();

    RECT after;
    GetWindowRect(dialog_->m_hWnd, &after);
    // Growth goes to the right and downwards; the top left corner stays. The client area becomes
    // 600 + 50 by 400 + 30.
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right - after.left, before.right - before.left + 50);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 30);
    EXPECT_EQ(ClientSize(dialog_->m_hWnd).cx, 650);
    EXPECT_EQ(ClientSize(dialog_->m_hWnd).cy, 430);
    // The layout that the growth brought placed the pane.
    const RECT paneRect = RectInParent(pane.m_hWnd);
    EXPECT_EQ(paneRect.right - paneRect.left, pane.minimum_width);
    EXPECT_EQ(paneRect.bottom - paneRect.top, pane.minimum_height);
}

TEST_F(ConfiguratorDialogTest, TakesTheRectangleSuggestedForANewDpiAndLaysOutAgain) {
    TestPane& pane = AddPane("pane");
    pane.minimum_width = 100;
    pane.minimum_height = 100;
    Open();
    RECT window;
    GetWindowRect(dialog_->m_hWnd, &window);
    // Moves the window by 10 and 20 and makes it 100 wider and 50 higher, so both a missed move
    // and a missed resize would show.
    const RECT suggested = {window.left + 10, window.top + 20, window.right + 110,
                            window.bottom + 70};
    // The window's present DPI is sent as the new one, so the distances of 4, 10 and 30 checked
    // below need no scaling.
    const UINT dpi = AfxGetWindowDpi(dialog_->m_hWnd);
    SendMessageA(dialog_->m_hWnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    PumpMessages();
    GetWindowRect(dialog_->m_hWnd, &window);
    EXPECT_TRUE(EqualRect(&window, &suggested));
    const SIZE client = ClientSize(dialog_->m_hWnd);
    EXPECT_EQ(RectInParent(Control(IDC_PAGE_AREA)).right, client.cx - 4);
    EXPECT_EQ(RectInParent(pane.m_hWnd).right, client.cx - 4);
    EXPECT_EQ(RectInParent(Control(IDCANCEL)).right, client.cx - 10);
    EXPECT_EQ(RectInParent(Control(IDCANCEL)).top, client.cy - 30);
}

TEST_F(ConfiguratorDialogTest, MinimisingLaysNothingOut) {
    TestPane& pane = AddPane("pane");
    pane.minimum_width = 100;
    pane.minimum_height = 100;
    Open();
    PumpMessages();
    RECT before;
    GetWindowRect(dialog_->m_hWnd, &before);
    const RECT paneBefore = RectInParent(pane.m_hWnd);
    // Only the message is sent and the window is not really minimised, so its rectangles can still
    // be compared. Laid out as a client area of 0 by 0, the 100 by 100 pane would not fit and the
    // window would grow.
    SendMessageA(dialog_->m_hWnd, WM_SIZE, SIZE_MINIMIZED, 0);
    PumpMessages();
    RECT after;
    GetWindowRect(dialog_->m_hWnd, &after);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    EXPECT_EQ(RectInParent(pane.m_hWnd).right, paneBefore.right);
}

TEST_F(ConfiguratorDialogTest, WithoutPanesResizingMovesNoControl) {
    Open();
    EXPECT_EQ(dialog_->Tree().GetCount(), 0u);
    EXPECT_EQ(dialog_->CurrentPosition(), -1);
    const int ids[] = {IDOK, IDCANCEL, IDC_FILTER_TREE, IDC_PAGE_AREA, IDC_SEPARATOR};
    std::vector<RECT> before;
    for (int id : ids) before.push_back(RectInParent(Control(id)));
    SetClientSize(dialog_->m_hWnd, 700, 500);
    PumpMessages();
    // Makes sure that the window did change size; otherwise unmoved controls would prove nothing.
    ASSERT_EQ(ClientSize(dialog_->m_hWnd).cx, 700);
    for (size_t i = 0; i < before.size(); ++i) {
        const RECT now = RectInParent(Control(ids[i]));
        EXPECT_TRUE(EqualRect(&now, &before[i])) << ids[i];
    }
    // With no pane to validate or apply, OK still closes the window.
    SendMessageA(dialog_->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindowVisible(dialog_->m_hWnd));
}

TEST_F(ConfiguratorDialogTest, OkValidatesAndAppliesTheOpenedPanesOnly) {
    AddPane("first");
    AddPane("second");
    Open();
    ComEvents().clear();
    SendMessageA(dialog_->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // The second pane was never shown, so it is neither validated nor applied.
    EXPECT_THAT(ComEvents(), ElementsAre("first.Validate", "first.OnOK"));
    EXPECT_FALSE(IsWindowVisible(dialog_->m_hWnd));
}

TEST_F(ConfiguratorDialogTest, OkStopsAtAPaneThatDoesNotValidateAndShowsIt) {
    AddPane("first");
    TestPane& second = AddPane("second");
    AddPane("third");
    Open();
    // Only opened panes take part in OK, so both others are opened first. Without that, the
    // missing third.Validate below would not show that validation stopped at the second.
    ASSERT_TRUE(dialog_->SelectFilter(1));
    ASSERT_TRUE(dialog_->SelectFilter(2));
    second.validates = false;
    ComEvents().clear();

    SendMessageA(dialog_->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // Not even the first pane, which validated, is applied: validation of the panes comes before
    // the first OnOK, so a refusal leaves nothing half applied.
    EXPECT_EQ(CountEvent("first.OnOK") + CountEvent("second.OnOK") + CountEvent("third.OnOK"), 0u);
    EXPECT_EQ(CountEvent("third.Validate"), 0u);
    // The dialog goes back from position 2 to the pane that refused.
    EXPECT_EQ(dialog_->CurrentPosition(), 1);
    EXPECT_TRUE(HasVisibleStyle(second.m_hWnd));
    EXPECT_TRUE(IsWindowVisible(dialog_->m_hWnd));
}

TEST_F(ConfiguratorDialogTest, CancelAsksEveryPaneAndCancelsTheOpenedOnes) {
    AddPane("first");
    AddPane("second");
    Open();
    ComEvents().clear();
    SendMessageA(dialog_->m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // The second pane is asked although it was never opened, but OnCancel goes to the first alone,
    // and only after both have agreed.
    EXPECT_THAT(ComEvents(), ElementsAre("first.CanCancel", "second.CanCancel", "first.OnCancel"));
    EXPECT_FALSE(IsWindowVisible(dialog_->m_hWnd));
}

TEST_F(ConfiguratorDialogTest, CancelRefusedByAPaneKeepsTheWindowOpen) {
    AddPane("first");
    TestPane& second = AddPane("second");
    AddPane("third");
    second.can_cancel = false;
    Open();
    ComEvents().clear();
    SendMessageA(dialog_->m_hWnd, WM_CLOSE, 0, 0);
    PumpMessages(); // the close box's Cancel comes as a posted command
    // The first refusal ends the questions: the third pane is not asked, and the first gets no
    // OnCancel although it had agreed.
    EXPECT_THAT(ComEvents(), ElementsAre("first.CanCancel", "second.CanCancel"));
    EXPECT_TRUE(IsWindowVisible(dialog_->m_hWnd));
}

} // namespace
