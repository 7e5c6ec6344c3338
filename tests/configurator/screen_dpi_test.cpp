// SPDX-License-Identifier: BSD-2-Clause
// The main window on screens of other dpi. The tests named At144 run in a
// Wine prefix of 144 dpi (the tests' CMakeLists.txt); the others hold at
// any dpi and run in both prefixes.
#include "configurator/configurator_dialog.h"

#include "configurator/resource_ids.h"
#include "tests/configurator/fake_com.h"
#include "tests/configurator/test_pane.h"
#include "tests/configurator/window_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

class ScreenDpi : public testing::Test {
  protected:
    void TearDown() override {
        dialog_.reset();
        panes_.clear();
        PumpMessages();
    }

    // The window over panes named as the sample filters are, the first
    // (bold) and the longest name among them.
    void Open() {
        for (const char* name : {"Velm Sample Decoder", "Velm Sample Partly Broken"}) {
            panes_.push_back(std::make_unique<TestPane>(name));
            panes_.back()->minimum_width = 100;
            panes_.back()->minimum_height = 100;
            dialog_->AddPane(panes_.back().get(), 0);
        }
        ASSERT_TRUE(dialog_->Create(IDD_CONFIGURATOR));
        dialog_->ShowWindow(SW_SHOWNORMAL);
        PumpMessages();
    }

    HWND Control(int id) const { return GetDlgItem(dialog_->m_hWnd, id); }

    std::unique_ptr<ConfiguratorDialog> dialog_ = std::make_unique<ConfiguratorDialog>("Title");
    std::vector<std::unique_ptr<TestPane>> panes_;
};

TEST_F(ScreenDpi, EveryNameFitsTheTree) {
    Open();
    HWND tree = Control(IDC_FILTER_TREE);
    const SIZE client = ClientSize(tree);
    for (const FilterEntry& entry : dialog_->Filters()) {
        // The rectangle of the item's text, as the tree lays it out.
        RECT text = {};
        std::memcpy(&text, &entry.item, sizeof entry.item);
        ASSERT_TRUE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text)));
        EXPECT_GT(text.right, text.left);
        EXPECT_LE(text.right, client.cx) << entry.pane->GetName().GetString();
    }
    EXPECT_EQ(GetWindowLongA(tree, GWL_STYLE) & WS_HSCROLL, 0);
}

TEST_F(ScreenDpi, At144TheFixedNumbersAreScaledByOneAndAHalf) {
    Open();
    ASSERT_EQ(AfxGetWindowDpi(dialog_->m_hWnd), 144u) << "the prefix is not one of 144 dpi";
    SetClientSize(dialog_->m_hWnd, 900, 600);
    PumpMessages();
    ASSERT_EQ(ClientSize(dialog_->m_hWnd).cx, 900);
    ASSERT_EQ(ClientSize(dialog_->m_hWnd).cy, 600);

    const RECT area = RectInParent(Control(IDC_PAGE_AREA));
    EXPECT_EQ(area.left, 246);   // 164
    EXPECT_EQ(area.right, 894);  // 4 from the right
    EXPECT_EQ(area.bottom, 528); // 48 from the bottom
    const RECT pane = RectInParent(panes_[0]->m_hWnd);
    EXPECT_TRUE(EqualRect(&pane, &area));
    const RECT line = RectInParent(Control(IDC_SEPARATOR));
    EXPECT_EQ(line.left, 246);
    EXPECT_EQ(line.right, 894);
    EXPECT_EQ(line.bottom, 540); // 40 from the bottom
    const RECT tree = RectInParent(Control(IDC_FILTER_TREE));
    EXPECT_EQ(tree.right - tree.left, 224); // 149
    EXPECT_EQ(tree.bottom, 540);
    const RECT cancel = RectInParent(Control(IDCANCEL));
    const RECT ok = RectInParent(Control(IDOK));
    EXPECT_EQ(cancel.right, 885);         // 10 from the right
    EXPECT_EQ(cancel.top, 555);           // 30 from the bottom
    EXPECT_EQ(ok.right, cancel.left - 8); // 5 apart
    EXPECT_EQ(ok.top, 555);
}

} // namespace
