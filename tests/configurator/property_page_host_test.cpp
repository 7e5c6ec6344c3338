// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/property_page_host.h"

#include "configurator/product.h"
#include "configurator/resource_ids.h"
#include "tests/configurator/fake_filter.h"
#include "tests/configurator/fake_property_page.h"
#include "tests/configurator/message_box_watcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using testing::ElementsAre;

// Drives PropertyPageHost over fake property pages whose behaviour each test scripts. Make builds
// the host, which creates the pages and gives them their site and the filter; CreateHostWindow
// then activates them inside the tab control, and OnPageActivate shows the first usable one. The
// fakes write their calls to a shared log, ComEvents, which a test clears just before the step it
// examines. A watcher answers the message boxes meanwhile. TearDown drops everything and compares
// the number of live fake objects with the number at the start.
class PropertyPageHostTest : public testing::Test {
  protected:
    void SetUp() override {
        ComEvents().clear();
        // Taken before the filter is made, so the filter too must be gone by the end of the test.
        baseline_ = FakeComObject::LiveObjects();
        HWND window = CreateWindowExA(0, "STATIC", "frame", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700,
                                      nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        // Attaches the plain window to a CWnd, because the host's Create takes its parent as such
        // an object.
        ASSERT_TRUE(frame_.SubclassWindow(window));
        FakeFilterBehaviour behaviour;
        behaviour.name = "Filter";
        filter_.Attach(new FakeFilter(behaviour));
        filter_->QueryInterface(IID_IUnknown, filter_unknown_.ReleaseAndGetVoidAddressOf());
    }

    void TearDown() override {
        // The host goes first: its pages hold references to the filter, which could not reach zero
        // while they live.
        host_.reset();
        filter_unknown_.Reset();
        filter_.Reset();
        frame_.DestroyWindow();
        PumpMessages();
        // Pages, filter and factories made by the test are all gone again,
        // apart from the factories of classes_, which the fixture still holds.
        EXPECT_EQ(FakeComObject::LiveObjects(), baseline_ + factories_);
    }

    // Builds the host over pages of these behaviours, with extra classes
    // that cannot be made inserted at the given positions.
    PropertyPageHost* Make(const std::vector<FakePageBehaviour>& pages,
                           std::vector<size_t> unknownAt = {}) {
        // Builds the list of class ids in page order. Pages A and B with unknownAt {1} give A, an
        // id without a class behind it, then B.
        std::vector<CLSID> ids;
        // The loop runs one step past the last page so that an unknown class can also stand at the
        // end, or alone when there are no pages.
        for (size_t i = 0; i <= pages.size(); ++i) {
            for (size_t at : unknownAt)
                if (at == i) ids.push_back(TestClassId(0x900 + static_cast<int>(i)));
            if (i < pages.size()) {
                ids.push_back(classes_.Add(pages[i]));
                // Each registered class leaves a factory alive in classes_, which TearDown has to
                // allow for.
                ++factories_;
            }
        }
        // This array and ids end with Make, so the host can use them during construction but not
        // later.
        IUnknown* objects[] = {filter_unknown_.Get()};
        host_ = std::make_unique<PropertyPageHost>(
            "Filter", 1, objects, static_cast<ULONG>(ids.size()), ids.data(), velm::kPageLocale);
        return host_.get();
    }

    void CreateHostWindow() {
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(host_->Create(host_->GetTemplateId(), &frame_));
        PumpMessages();
    }

    HWND Tabs() const { return GetDlgItem(host_->m_hWnd, IDC_PAGE_TABS); }
    int SelectedTab() const { return static_cast<int>(SendMessageA(Tabs(), TCM_GETCURSEL, 0, 0)); }

    // Frame and tab row that the tab control adds around its display area.
    SIZE TabFrame() const {
        // With TRUE the message turns a display area into the window size around it. Starting from
        // an empty rectangle, what comes back is the frame alone.
        RECT rect = {0, 0, 0, 0};
        SendMessageA(Tabs(), TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
        return SIZE{rect.right - rect.left, rect.bottom - rect.top};
    }

    std::string TabText(int tab) const {
        // Zeroed, so a tab that cannot be read gives "" and not stray bytes.
        char text[128] = {};
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(Tabs(), TCM_GETITEMA, static_cast<WPARAM>(tab),
                     reinterpret_cast<LPARAM>(&item));
        return text;
    }

    static bool Visible(HWND window) {
        // Reads the window's own style bit. IsWindowVisible would also require every parent to be
        // visible, and several tests keep the host hidden.
        return (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0;
    }

    CWnd frame_;
    FakePageClasses classes_;
    MessageBoxWatcher boxes_;
    ComPtr<IBaseFilter> filter_;
    ComPtr<IUnknown> filter_unknown_;
    std::unique_ptr<PropertyPageHost> host_;
    int baseline_ = 0;
    // Number of classes registered through Make, and so of factories still alive in TearDown.
    int factories_ = 0;
};

TEST_F(PropertyPageHostTest, SitesEveryPageThatCanBeMadeAndGivesItTheFilter) {
    // The class that cannot be made sits between A and B. It is skipped without an entry, which
    // leaves two pages.
    Make({{"A"}, {"B"}}, {1});
    ASSERT_EQ(host_->Pages().size(), 2u);
    // Site and filter reach the pages in the constructor, before the host has a window.
    EXPECT_EQ(host_->m_hWnd, nullptr);
    EXPECT_THAT(EventsOf("A."), ElementsAre("A.Created", "A.SetPageSite(site)", "A.SetObjects(1)"));
    EXPECT_THAT(EventsOf("B."), ElementsAre("B.Created", "B.SetPageSite(site)", "B.SetObjects(1)"));
    FakePropertyPage* a = FakePropertyPage::Find("A");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->objects.size(), 1u);
    EXPECT_EQ(a->objects[0].Get(), filter_unknown_.Get());
    EXPECT_EQ(host_->Pages()[0]->page.Get(), static_cast<IPropertyPage*>(a));
    // The site is held by its entry and by the page.
    ASSERT_TRUE(a->site);
    // The count includes the reference that this call adds: entry, page and probe make 3.
    EXPECT_EQ(a->site->AddRef(), 3u);
    a->site->Release();
    LCID locale = 0;
    EXPECT_EQ(a->site->GetLocaleID(&locale), S_OK);
    EXPECT_EQ(locale, velm::kPageLocale);
}

TEST_F(PropertyPageHostTest, NoPageAtAllRefusesActivationWithoutAMessage) {
    // One class id is passed but no page comes of it, which is a different case from passing no
    // id.
    Make({}, {0});
    EXPECT_TRUE(host_->Pages().empty());
    CreateHostWindow();
    EXPECT_FALSE(host_->OnPageActivate());
    EXPECT_TRUE(boxes_.Shown().empty());
}

struct MinimumCase {
    std::vector<FakePageBehaviour> pages;
    int width; // without the tab control's frame
    int height;
};

class PropertyPageHostMinimum : public PropertyPageHostTest,
                                public testing::WithParamInterface<MinimumCase> {};

// The frame is measured on the live control because it depends on the system's look and font. For
// pages 100 and 150 high, the first gives 100 + 26 = 126; the second exceeds that and gives 150 +
// 26 = 176, to which the frame is added.
TEST_P(PropertyPageHostMinimum, IsTheLargestPagePlusMarginAndTabFrame) {
    Make(GetParam().pages);
    CreateHostWindow();
    const SIZE frame = TabFrame();
    EXPECT_GT(frame.cy, 0);
    int width = 0, height = 0;
    host_->GetMinimumSize(&width, &height);
    EXPECT_EQ(width, GetParam().width + frame.cx);
    EXPECT_EQ(height, GetParam().height + frame.cy);
}

FakePageBehaviour Sized(const char* name, int width, int height) {
    FakePageBehaviour page{name};
    page.width = width;
    page.height = height;
    return page;
}

FakePageBehaviour Undescribed(const char* name, int width, int height) {
    FakePageBehaviour page = Sized(name, width, height);
    // The page exists but fails when asked for its info, so the size set above must not count
    // anywhere.
    page.info_result = E_FAIL;
    return page;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyPageHostMinimum,
    testing::Values(MinimumCase{{Sized("A", 200, 100), Sized("B", 180, 150)}, 200, 176},
                    MinimumCase{{Sized("A", 300, 100), Sized("B", 200, 120)}, 300, 126},
                    MinimumCase{{Sized("A", 100, 100), Sized("B", 100, 130)}, 100, 156},
                    // A page that does not describe itself counts for nothing.
                    MinimumCase{{Undescribed("A", 900, 900), Sized("B", 120, 80)}, 120, 106},
                    MinimumCase{{}, 0, 0}));

// Four pages give three tabs, since B does not describe itself. Tab numbers and page numbers
// therefore part after the first tab, and EntryOfTab translates between them.
TEST_F(PropertyPageHostTest, ActivatesEveryDescribedPageInsideTheTabControl) {
    FakePageBehaviour untitled{"C"};
    // A null title still gets a tab, with empty text.
    untitled.title = nullptr;
    FakePageBehaviour general{"A"};
    general.title = L"General";
    FakePageBehaviour advanced{"D"};
    advanced.title = L"Advanced";
    Make({general, Undescribed("B", 10, 10), untitled, advanced});
    CreateHostWindow();

    ASSERT_EQ(SendMessageA(Tabs(), TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(TabText(0), "General");
    EXPECT_EQ(TabText(1), "");
    EXPECT_EQ(TabText(2), "Advanced");
    // Tabs after the page without one still lead to their own pages.
    EXPECT_EQ(host_->EntryOfTab(0), 0);
    EXPECT_EQ(host_->EntryOfTab(1), 2);
    EXPECT_EQ(host_->EntryOfTab(2), 3);
    // One past the last tab answers -1, not a page.
    EXPECT_EQ(host_->EntryOfTab(3), -1);

    EXPECT_TRUE(host_->Pages()[0]->activated);
    EXPECT_FALSE(host_->Pages()[1]->activated);
    EXPECT_TRUE(host_->Pages()[2]->activated);
    EXPECT_EQ(CountEvent("B.Activate"), 0u);
    for (const char* name : {"A", "C", "D"}) {
        FakePropertyPage* page = FakePropertyPage::Find(name);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(CountEvent(std::string(name) + ".Activate"), 1u) << name;
        // The tab control itself is the parent, so activated_rect is in its client coordinates and
        // can be compared with its client rectangle.
        EXPECT_EQ(page->activated_parent, Tabs()) << name;
        // The display area lies inside the tab control, below its tab row.
        RECT tabs;
        GetClientRect(Tabs(), &tabs);
        EXPECT_GT(page->activated_rect.top, 0) << name;
        EXPECT_LE(page->activated_rect.bottom, tabs.bottom) << name;
        // Activation creates the page's window but leaves it hidden; OnPageActivate below decides
        // which one is shown.
        EXPECT_FALSE(Visible(page->window)) << name;
    }
    EXPECT_FALSE(Visible(host_->m_hWnd));

    // Shown: the first page, the others hidden.
    EXPECT_TRUE(host_->OnPageActivate());
    EXPECT_EQ(SelectedTab(), 0);
    EXPECT_TRUE(Visible(FakePropertyPage::Find("A")->window));
    EXPECT_FALSE(Visible(FakePropertyPage::Find("C")->window));
    EXPECT_EQ(CountEvent("A.Show(normal)"), 1u);
    EXPECT_EQ(CountEvent("C.Show(hide)"), 1u);
    // Hiding goes to every page but the chosen one, even to B, which was not activated.
    EXPECT_EQ(CountEvent("B.Show(hide)"), 1u);
    EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(PropertyPageHostTest, OpensOnTheFirstActivatedPageAfterOneMessagePerPageAhead) {
    FakePageBehaviour broken{"A"};
    broken.activate_result = E_FAIL;
    Make({broken, {"B"}});
    CreateHostWindow();
    EXPECT_FALSE(host_->Pages()[0]->activated);
    EXPECT_TRUE(host_->Pages()[1]->activated);

    // The second round shows that the search starts again at the first page on each activation,
    // message included, and does not remember where it ended.
    for (int round = 0; round < 2; ++round) {
        boxes_.Clear();
        ComEvents().clear();
        EXPECT_TRUE(host_->OnPageActivate());
        EXPECT_THAT(boxes_.Texts(), ElementsAre(kPageCannotBeActivated));
        EXPECT_TRUE(boxes_.Shown()[0].has_icon);
        EXPECT_EQ(SelectedTab(), 1);
        EXPECT_EQ(CountEvent("B.Show(normal)"), 1u);
        EXPECT_EQ(CountEvent("A.Show(hide)"), 1u);
        EXPECT_TRUE(Visible(FakePropertyPage::Find("B")->window));
    }
}

TEST_F(PropertyPageHostTest, RefusesEveryTabWhenNoPageActivates) {
    FakePageBehaviour a{"A"}, b{"B"};
    a.activate_result = E_FAIL;
    // A different error code from A's, to show that any failure seen here is treated the same way.
    b.activate_result = E_NOTIMPL;
    Make({a, b});
    CreateHostWindow();
    EXPECT_FALSE(host_->OnPageActivate());
    // One message for each page tried, and only then the refusal.
    EXPECT_THAT(boxes_.Texts(), ElementsAre(kPageCannotBeActivated, kPageCannotBeActivated));
    EXPECT_EQ(CountEvent("A.Show(normal)") + CountEvent("B.Show(normal)"), 0u);
}

TEST_F(PropertyPageHostTest, ClickOnTheTabOfAPageNotActivatedKeepsThePreviousTab) {
    FakePageBehaviour broken{"A"};
    broken.activate_result = E_FAIL;
    Make({broken, {"B"}, {"C"}});
    CreateHostWindow();
    host_->ShowWindow(SW_SHOWNOACTIVATE);
    ASSERT_TRUE(host_->OnPageActivate());
    // A failed to activate, so the host opened on B.
    ASSERT_EQ(SelectedTab(), 1);
    boxes_.Clear();
    ComEvents().clear();

    // Sends mouse messages to the middle of a tab, which makes the control notify its parent as a
    // user's click does. TCM_SETCURSEL would change the tab without those notifications, and the
    // host would not get to object.
    auto click = [this](int tab) {
        RECT rect;
        SendMessageA(Tabs(), TCM_GETITEMRECT, static_cast<WPARAM>(tab),
                     reinterpret_cast<LPARAM>(&rect));
        const LPARAM point = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        SendMessageA(Tabs(), WM_LBUTTONDOWN, MK_LBUTTON, point);
        SendMessageA(Tabs(), WM_LBUTTONUP, 0, point);
        PumpMessages();
    };
    click(0);
    EXPECT_THAT(boxes_.Texts(), ElementsAre(kPageCannotBeActivated));
    EXPECT_EQ(SelectedTab(), 1);
    EXPECT_EQ(CountEvent("A.Show(normal)"), 0u);
    // B must not be hidden and shown again; the refusal comes before anything changes on screen.
    EXPECT_EQ(CountEvent("B.Show(hide)"), 0u);
    EXPECT_TRUE(Visible(FakePropertyPage::Find("B")->window));

    // A tab whose page is activated can be chosen.
    boxes_.Clear();
    click(2);
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_EQ(SelectedTab(), 2);
    EXPECT_EQ(CountEvent("C.Show(normal)"), 1u);
    EXPECT_TRUE(Visible(FakePropertyPage::Find("C")->window));
    EXPECT_FALSE(Visible(FakePropertyPage::Find("B")->window));
}

TEST_F(PropertyPageHostTest, ResizingFillsThePaneAndMovesTheShownPageOnly) {
    Make({{"A"}, {"B"}});
    CreateHostWindow();
    ASSERT_TRUE(host_->OnPageActivate());
    PumpMessages();
    // Opening the page may already have moved it, so those events are dropped before the resize.
    ComEvents().clear();

    host_->MoveWindow(10, 20, 400, 300);
    PumpMessages();
    RECT tabs;
    GetWindowRect(Tabs(), &tabs);
    // A rectangle is mapped as its two corner points, from screen coordinates (the null window) to
    // the host's client area.
    MapWindowPoints(nullptr, host_->m_hWnd, reinterpret_cast<POINT*>(&tabs), 2);
    EXPECT_EQ(tabs.left, 0);
    EXPECT_EQ(tabs.top, 0);
    EXPECT_EQ(tabs.right, 400);
    EXPECT_EQ(tabs.bottom, 300);

    RECT display = {0, 0, 400, 300};
    // With FALSE the message goes the other way from TabFrame: from the window's rectangle to the
    // display area that the page should fill.
    SendMessageA(Tabs(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    // One resize may move the page more than once, so just the last rectangle is checked exactly.
    EXPECT_GE(CountEvent("A.Move"), 1u);
    EXPECT_EQ(CountEvent("B.Move"), 0u);
    const RECT& moved = FakePropertyPage::Find("A")->moved_rect;
    EXPECT_EQ(moved.left, display.left);
    EXPECT_EQ(moved.top, display.top);
    EXPECT_EQ(moved.right, display.right);
    EXPECT_EQ(moved.bottom, display.bottom);
}

TEST_F(PropertyPageHostTest, OkAppliesExactlyThePagesThatReportChanges) {
    FakePageBehaviour changed{"A"}, unchanged{"B"}, inactive{"C"};
    changed.dirty_result = S_OK;
    unchanged.dirty_result = S_FALSE;
    inactive.dirty_result = S_OK;
    // C has no activated window, yet OK still asks it for changes and applies them.
    inactive.activate_result = E_FAIL;
    Make({changed, unchanged, inactive});
    CreateHostWindow();
    host_->ShowWindow(SW_SHOWNOACTIVATE);
    ComEvents().clear();

    host_->OnOK();
    // Each page is asked and applied before the next one is asked, and S_FALSE from B means that
    // it has nothing to apply.
    EXPECT_THAT(ComEvents(), ElementsAre("A.IsPageDirty", "A.Apply", "B.IsPageDirty",
                                         "C.IsPageDirty", "C.Apply"));
    host_->OnOK();
    // The log was not cleared between the two calls. A goes on reporting changes, so the second OK
    // applies it again and makes 2.
    EXPECT_EQ(CountEvent("A.Apply"), 2u);
    EXPECT_EQ(CountEvent("B.Apply"), 0u);
    // The pane stays as it was.
    EXPECT_NE(host_->m_hWnd, nullptr);
    EXPECT_TRUE(Visible(host_->m_hWnd));
}

TEST_F(PropertyPageHostTest, DestructionTakesEveryPageDown) {
    FakePageBehaviour inactive{"B"};
    inactive.activate_result = E_FAIL;
    Make({{"A"}, inactive, Undescribed("C", 1, 1)});
    CreateHostWindow();
    frame_.DestroyWindow(); // as when the main window closes: page windows go first
    PumpMessages();
    // Events of the window teardown are dropped, so the lists below hold what the host's
    // destructor causes.
    ComEvents().clear();

    host_.reset();
    // A was activated and is deactivated first, though its window is already gone. The site is
    // then taken away, the objects are released, and the last reference goes. B and C were not
    // activated, so their lists start at the site.
    EXPECT_THAT(EventsOf("A."), ElementsAre("A.Deactivate(no window)", "A.SetPageSite(null)",
                                            "A.SetObjects(0)", "A.Destroyed"));
    EXPECT_THAT(EventsOf("B."),
                ElementsAre("B.SetPageSite(null)", "B.SetObjects(0)", "B.Destroyed"));
    EXPECT_THAT(EventsOf("C."),
                ElementsAre("C.SetPageSite(null)", "C.SetObjects(0)", "C.Destroyed"));
}

TEST_F(PropertyPageHostTest, DestructionWithLiveWindowsDeactivatesThem) {
    Make({{"A"}});
    CreateHostWindow();
    // The handle is kept here because the page object no longer exists after the reset.
    HWND page = FakePropertyPage::Find("A")->window;
    ASSERT_TRUE(IsWindow(page));
    host_.reset();
    EXPECT_EQ(CountEvent("A.Deactivate"), 1u);
    // Here the frame is still alive, so it is the host's destructor that must get rid of the
    // page's window.
    EXPECT_FALSE(IsWindow(page));
}

TEST_F(PropertyPageHostTest, EscapeInsideAPageControlIsConsumed) {
    Make({{"A"}});
    CreateHostWindow();
    ASSERT_TRUE(host_->OnPageActivate());
    MSG message = {};
    message.hwnd = FakePropertyPage::Find("A")->window;
    message.message = WM_KEYDOWN;
    message.wParam = VK_ESCAPE;
    // Walks from the page's window up towards the frame, offering the message to each window on
    // the way. The host must take Escape before the page sees it as an accelerator; ordinary
    // dialog handling would turn the key into Cancel.
    EXPECT_TRUE(AfxWalkPreTranslateTree(frame_.m_hWnd, &message));
    EXPECT_EQ(CountEvent("A.TranslateAccelerator"), 0u);
    EXPECT_NE(host_->m_hWnd, nullptr);
}

} // namespace
