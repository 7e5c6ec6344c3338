// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/configurator_app.h"
#include "configurator/configurator_dialog.h"

#include "configurator/product.h"
#include "configurator/resource_ids.h"
#include "configurator/property_page_host.h"
#include "tests/configurator/fake_device_enumerator.h"
#include "tests/configurator/fake_property_page.h"
#include "tests/configurator/message_box_watcher.h"
#include "tests/configurator/window_helpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using testing::ElementsAre;

// Runs the configurator's filter dialog against a fake device enumerator and checks message boxes,
// tree contents, logged calls and the order in which objects are released. A test describes its
// devices, registers them and calls Run, which blocks in the dialog's modal loop. Anything to be
// checked or pressed while the window is open therefore goes into ModalSteps callbacks, and one of
// them has to cause the window to close. The live count and the event log are shared by the whole
// process, so SetUp clears the log and notes the count, and TearDown compares against that count.
class FilterEnumerationTest : public testing::Test {
  protected:
    void SetUp() override {
        ComEvents().clear();
        baseline_ = FakeComObject::LiveObjects();
    }

    void TearDown() override {
        // The dialog goes first, with the pages and filters it may still hold, then the enumerator
        // with its factory, which is a counted fake itself. Waiting messages are run before the
        // count is read.
        dialog_.reset();
        enumerator_.reset();
        PumpMessages();
        // classes_ is a member and still alive here, so its factories count: a test that added two
        // pages expects baseline_ + 2.
        EXPECT_EQ(FakeComObject::LiveObjects(), baseline_ + page_factories_)
            << "a fake filter, moniker, bag, enumerator or page was not released";
    }

    FakeDevice Device(const char* name, const std::wstring& friendlyName,
                      std::vector<FakePageBehaviour> pages = {}) {
        FakeDevice device;
        device.filter.name = name;
        device.friendly_name = friendlyName;
        for (const FakePageBehaviour& page : pages) {
            // Add returns the class identifier that the fake filter will later report from
            // GetPages, which ties the filter to this page.
            device.filter.pages.push_back(classes_.Add(page));
            ++page_factories_;
        }
        return device;
    }

    void Register(const FakeEnumeratorBehaviour& behaviour) {
        // The new object is built before the assignment destroys an old one. A test that registers
        // more than once resets enumerator_ first, so that two registrations of the same class do
        // not overlap.
        enumerator_ = std::make_unique<FakeSystemDeviceEnum>(behaviour);
        ASSERT_TRUE(enumerator_->Registered());
    }

    // Filters "Filter A", "Filter B", ... with one page each, "PageA",
    // "PageB", ..., every page reporting a change.
    void RegisterChangedFilters(int count) {
        FakeEnumeratorBehaviour behaviour;
        for (int i = 0; i < count; ++i) {
            // 0 gives 'A' and 1 gives 'B', so count should not go beyond 26.
            const char letter = static_cast<char>('A' + i);
            FakePageBehaviour page{std::string("Page") + letter};
            // S_OK is the answer for "changed"; the default S_FALSE would give OK nothing to
            // apply.
            page.dirty_result = S_OK;
            behaviour.devices.push_back(Device(std::string(1, letter).c_str(),
                                               std::wstring(L"Filter ") + wchar_t(letter), {page}));
        }
        Register(behaviour);
    }

    // Runs the dialog; the steps run inside its modal loop.
    void Run(ModalSteps* steps) {
        // Has to come first, because RunFilterDialog does not return until the window has closed.
        if (steps != nullptr) steps->Start();
        dialog_->RunFilterDialog();
    }

    std::vector<std::string> TreeTexts() {
        std::vector<std::string> texts;
        for (const FilterEntry& entry : dialog_->Filters()) {
            // Longer than the 255 bytes that the test of long names expects, so that a cut seen
            // there comes from the dialog and not from this buffer.
            char text[300] = {};
            TVITEMA item = {};
            item.mask = TVIF_TEXT;
            item.hItem = entry.item;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessageA(dialog_->Tree().m_hWnd, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
            texts.push_back(text);
        }
        return texts;
    }

    // The ends of objects, in order: "X.Destroyed" events.
    static std::vector<std::string> Destroyed() {
        std::vector<std::string> ends;
        const std::string suffix = ".Destroyed";
        // For "PageA.Destroyed", 15 characters, the last 10 are compared from position 5. The size
        // check comes first because the subtraction would wrap around for a shorter event.
        for (const std::string& event : ComEvents())
            if (event.size() > suffix.size() &&
                event.compare(event.size() - suffix.size(), suffix.size(), suffix) == 0)
                ends.push_back(event);
        return ends;
    }

    void Press(int button) {
        // Posted and not sent, so the step that calls this finishes before the dialog handles the
        // button. The message has the form of a real click, with the control in the low word and
        // BN_CLICKED in the high word.
        PostMessageA(dialog_->m_hWnd, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    }

    // A key pressed and let go with the focus in window.
    static void PressKey(HWND window, WPARAM key) {
        SetFocus(window);
        // Posted keys pass through the message loop, where dialog keys are translated; sent ones
        // would go straight to the window procedure and bypass that.
        PostMessageA(window, WM_KEYDOWN, key, 0);
        PostMessageA(window, WM_KEYUP, key, 0);
    }

    ConfiguratorApp app_; // captions the message boxes, as in the program
    FakePageClasses classes_;
    MessageBoxWatcher boxes_;
    std::unique_ptr<FakeSystemDeviceEnum> enumerator_;
    // Declared after app_, so it is built when the application object already exists.
    std::unique_ptr<ConfiguratorDialog> dialog_ =
        std::make_unique<ConfiguratorDialog>("Velm Q8 4.5 Configurator");
    int baseline_ = 0;
    int page_factories_ = 0; // page class factories, alive until the fixture ends
};

TEST_F(FilterEnumerationTest, NoSystemEnumeratorSaysSoAndOpensNoWindow) {
    FakeEnumeratorBehaviour behaviour;
    // Makes the factory itself fail, so no device enumerator is ever created and
    // CreateClassEnumerator cannot be reached.
    behaviour.create_instance_result = E_FAIL;
    Register(behaviour);
    Run(nullptr);
    ASSERT_THAT(boxes_.Texts(), ElementsAre(kNoSystemEnumerator));
    EXPECT_FALSE(boxes_.Shown()[0].has_icon);
    EXPECT_EQ(boxes_.Shown()[0].caption, app_.m_pszAppName);
    EXPECT_EQ(boxes_.Shown()[0].owner, nullptr);
    EXPECT_EQ(CountEvent("DevEnum.CreateClassEnumerator"), 0u);
    EXPECT_TRUE(dialog_->Filters().empty());
}

TEST_F(FilterEnumerationTest, NoClassEnumeratorSaysSoAndReleasesWhatCameBack) {
    // A failing call may still hand back an enumerator. Both cases must end in the same message,
    // and in the first the returned object must be released as well.
    for (bool returned : {true, false}) {
        boxes_.Clear();
        FakeEnumeratorBehaviour behaviour;
        behaviour.class_enumerator_result = E_FAIL;
        behaviour.returns_class_enumerator = returned;
        behaviour.devices.push_back(Device("A", L"Filter A", {{"PageA"}}));
        Register(behaviour);
        Run(nullptr);
        ASSERT_THAT(boxes_.Texts(), ElementsAre(kNoClassEnumerator)) << returned;
        EXPECT_FALSE(boxes_.Shown()[0].has_icon);
        EXPECT_EQ(CountEvent("Enum.Next"), 0u);
        EXPECT_TRUE(dialog_->Filters().empty());
        // Released when the run ends: a class enumerator that came back
        // first, then the device enumerator.
        if (returned)
            EXPECT_THAT(Destroyed(), ElementsAre("Enum.Destroyed", "DevEnum.Destroyed"));
        else
            EXPECT_THAT(Destroyed(), ElementsAre("DevEnum.Destroyed"));
        // Without this the second pass would also find the ends recorded by the first.
        ComEvents().clear();
        enumerator_.reset();
        // Each pass adds one page class through Device, so the expected count is baseline_ + 1
        // after the first pass and baseline_ + 2 after the second.
        EXPECT_EQ(FakeComObject::LiveObjects(), baseline_ + page_factories_) << returned;
    }
}

TEST_F(FilterEnumerationTest, EmptyCategoryOpensAnEmptyWindow) {
    FakeEnumeratorBehaviour behaviour;
    // S_FALSE with a null enumerator is how the system reports a category without devices. It is a
    // success code, so the dialog has to open without a message.
    behaviour.class_enumerator_result = S_FALSE;
    behaviour.returns_class_enumerator = false;
    Register(behaviour);
    // Set inside the step, so it also shows that the step ran at all.
    bool opened = false;
    ModalSteps steps([&] {
        opened = IsWindowVisible(dialog_->m_hWnd) != FALSE;
        EXPECT_EQ(dialog_->Tree().GetCount(), 0u);
        EXPECT_EQ(dialog_->CurrentPosition(), -1);
        Press(IDOK);
    });
    Run(&steps);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_EQ(dialog_->m_hWnd, nullptr);
}

TEST_F(FilterEnumerationTest, ListsTheFiltersThatOfferPagesInEnumerationOrder) {
    FakeEnumeratorBehaviour behaviour;
    behaviour.devices.push_back(Device("GoodA", L"Velm Audio Decoder", {{"PageA"}}));
    // This device and the four after it each fail at a different point: binding the object,
    // binding the bag, reading the name, offering pages, and returning them. None of them may
    // appear in the tree.
    FakeDevice noObject = Device("NoObject", L"No object", {{"PageX"}});
    noObject.bind_object_result = E_FAIL;
    behaviour.devices.push_back(noObject);
    FakeDevice noBag = Device("NoBag", L"No bag", {{"PageY"}});
    noBag.bind_storage_result = E_FAIL;
    behaviour.devices.push_back(noBag);
    FakeDevice noName = Device("NoName", L"No name", {{"PageZ"}});
    noName.read_result = E_FAIL;
    behaviour.devices.push_back(noName);
    FakeDevice noPages = Device("NoPages", L"No pages");
    noPages.filter.specify_pages = false;
    behaviour.devices.push_back(noPages);
    FakeDevice refused = Device("Refused", L"Pages refused", {{"PageW"}});
    // S_FALSE is not a failure code, yet the fake returns an empty page list with it.
    refused.filter.pages_result = S_FALSE;
    behaviour.devices.push_back(refused);
    behaviour.devices.push_back(Device("GoodB", L"Velm Video Decoder", {{"PageB1"}, {"PageB2"}}));
    Register(behaviour);

    std::vector<std::string> endsWhileOpen;
    ModalSteps steps([&] {
        EXPECT_THAT(TreeTexts(), ElementsAre("Velm Audio Decoder", "Velm Video Decoder"));
        EXPECT_EQ(dialog_->CurrentPosition(), 0);
        // The second filter is not shown, yet its pages keep it alive.
        EXPECT_EQ(CountEvent("GoodB.Destroyed"), 0u);
        ASSERT_NE(FakePropertyPage::Find("PageB2"), nullptr);
        EXPECT_EQ(FakePropertyPage::Find("PageB2")->objects.size(), 1u);
        // Copied while the window is open, so that the ends during enumeration can be told apart
        // from those after closing.
        endsWhileOpen = Destroyed();
        Press(IDCANCEL);
    });
    Run(&steps);
    EXPECT_EQ(steps.Run(), 1u);
    EXPECT_TRUE(IsEqualGUID(FakeSystemDeviceEnum::last_category, velm::kFilterCategory));
    EXPECT_EQ(FakeSystemDeviceEnum::last_flags, 0u);
    ASSERT_FALSE(ComEvents().empty());
    EXPECT_EQ(EventsOf("Enum.").front(), "Enum.Reset");
    EXPECT_EQ(CountEvent("Enum.Next"), 8u); // seven monikers and the end
    EXPECT_THAT(EventsOf("GoodA.Read"), ElementsAre("GoodA.Read(FriendlyName)"));
    // Filters skipped before their pages were asked for.
    for (const char* name : {"NoObject", "NoBag", "NoName", "NoPages"})
        EXPECT_EQ(CountEvent(std::string(name) + ".GetPages"), 0u) << name;
    EXPECT_EQ(CountEvent("PageW.Created"), 0u);
    EXPECT_EQ(CountEvent("PageA.Apply") + CountEvent("PageB1.Apply"), 0u);

    // Each moniker's filter, bag and moniker were released in that order as
    // soon as the moniker was done with; a listed filter lives on in its pages.
    EXPECT_THAT(endsWhileOpen, ElementsAre("GoodA.Bag.Destroyed", "GoodA.Moniker.Destroyed",
                                           "NoObject.Moniker.Destroyed", "NoBag.Destroyed",
                                           "NoBag.Moniker.Destroyed", "NoName.Destroyed",
                                           "NoName.Bag.Destroyed", "NoName.Moniker.Destroyed",
                                           "NoPages.Destroyed", "NoPages.Bag.Destroyed",
                                           "NoPages.Moniker.Destroyed", "Refused.Destroyed",
                                           "Refused.Bag.Destroyed", "Refused.Moniker.Destroyed",
                                           "GoodB.Bag.Destroyed", "GoodB.Moniker.Destroyed"));
    // After the window closed, the panes were deleted in list order, each
    // filter going with the last page that held it; then the class
    // enumerator and the device enumerator were released.
    const std::vector<std::string> ends = Destroyed();
    // The next check starts an iterator at this offset, which must not lie beyond the end.
    ASSERT_GE(ends.size(), endsWhileOpen.size());
    // GoodA ends before PageA because a page lets go of its objects before it records its own end.
    // GoodB outlasts PageB1 because PageB2 still holds it.
    EXPECT_THAT(std::vector<std::string>(ends.begin() + endsWhileOpen.size(), ends.end()),
                ElementsAre("GoodA.Destroyed", "PageA.Destroyed", "PageB1.Destroyed",
                            "GoodB.Destroyed", "PageB2.Destroyed", "Enum.Destroyed",
                            "DevEnum.Destroyed"));
}

TEST_F(FilterEnumerationTest, LongFriendlyNamesAreCutTo255Bytes) {
    FakeEnumeratorBehaviour behaviour;
    behaviour.devices.push_back(Device("Long", std::wstring(300, L'x'), {{"PageL"}}));
    Register(behaviour);
    ModalSteps steps([&] {
        EXPECT_THAT(TreeTexts(), ElementsAre(std::string(255, 'x')));
        Press(IDCANCEL);
    });
    Run(&steps);
    // Expectations inside a step check nothing if the step never runs, so the number of steps run
    // is checked as well.
    EXPECT_EQ(steps.Run(), 1u);
}

TEST_F(FilterEnumerationTest, OkAppliesOnlyThePanesThatWereOpened) {
    RegisterChangedFilters(2);
    // The first filter is opened without being selected by the test; the second is never selected,
    // so its page must not even be asked for changes.
    ModalSteps steps([&] { Press(IDOK); });
    Run(&steps);
    EXPECT_EQ(CountEvent("PageA.IsPageDirty"), 1u);
    EXPECT_EQ(CountEvent("PageA.Apply"), 1u);
    EXPECT_EQ(CountEvent("PageB.IsPageDirty"), 0u);
    EXPECT_EQ(CountEvent("PageB.Apply"), 0u);
}

TEST_F(FilterEnumerationTest, OkAfterOpeningBothAppliesBoth) {
    RegisterChangedFilters(2);
    // Selecting the second filter opens its pane too. The first pane, no longer shown, must still
    // be applied on OK.
    ModalSteps steps([&] { dialog_->Tree().SelectItem(dialog_->Filters()[1].item); });
    steps.Then([&] {
        EXPECT_EQ(dialog_->CurrentPosition(), 1);
        Press(IDOK);
    });
    Run(&steps);
    EXPECT_EQ(steps.Run(), 2u);
    EXPECT_EQ(CountEvent("PageA.Apply"), 1u);
    EXPECT_EQ(CountEvent("PageB.Apply"), 1u);
}

TEST_F(FilterEnumerationTest, CancelAppliesNothingWhateverChanged) {
    RegisterChangedFilters(2);
    ModalSteps steps([&] { dialog_->Tree().SelectItem(dialog_->Filters()[1].item); });
    steps.Then([&] { Press(IDCANCEL); });
    Run(&steps);
    EXPECT_EQ(steps.Run(), 2u);
    EXPECT_TRUE(EventsOf("PageA.Apply").empty());
    EXPECT_TRUE(EventsOf("PageB.Apply").empty());
    // Cancel must not only skip Apply but leave the pages unasked, although both would report a
    // change.
    EXPECT_EQ(CountEvent("PageA.IsPageDirty") + CountEvent("PageB.IsPageDirty"), 0u);
}

TEST_F(FilterEnumerationTest, EscapeInAPageDoesNothingAndInTheTreeCancels) {
    RegisterChangedFilters(1);
    // The focus is in the page's edit control here, so Escape must leave both the window and the
    // pane visible, which the next step checks.
    ModalSteps steps([&] { PressKey(FakePropertyPage::Find("PageA")->window, VK_ESCAPE); });
    steps.Then([&] {
        EXPECT_TRUE(IsWindowVisible(dialog_->m_hWnd));
        EXPECT_TRUE(HasVisibleStyle(dialog_->Filters()[0].pane->m_hWnd));
        PressKey(dialog_->Tree().m_hWnd, VK_ESCAPE);
    });
    // Runs only if Escape failed to close the window. It reports that and presses OK, since the
    // modal loop would otherwise go on and the test would hang.
    steps.Then([&] {
        ADD_FAILURE() << "Escape in the tree did not close the window";
        Press(IDOK);
    });
    Run(&steps);
    // Two of the three steps: the last one must not have been reached.
    EXPECT_EQ(steps.Run(), 2u);
    EXPECT_EQ(CountEvent("PageA.Apply"), 0u);
}

TEST_F(FilterEnumerationTest, EnterIsTheOkButton) {
    RegisterChangedFilters(1);
    ModalSteps steps([&] { PressKey(dialog_->Tree().m_hWnd, VK_RETURN); });
    // Reached only if Enter did nothing; it closes the window so that the run can end.
    steps.Then([&] {
        ADD_FAILURE() << "Enter did not close the window";
        Press(IDCANCEL);
    });
    Run(&steps);
    EXPECT_EQ(steps.Run(), 1u);
    // The change was applied, which tells a close through OK from one through Cancel.
    EXPECT_EQ(CountEvent("PageA.Apply"), 1u);
}

TEST_F(FilterEnumerationTest, StartFilterWithoutActivatedPagesOpensWithNoPane) {
    FakePageBehaviour broken{"PageA"};
    // The page can still be created and described; only its activation fails.
    broken.activate_result = E_FAIL;
    FakeEnumeratorBehaviour behaviour;
    behaviour.devices.push_back(Device("A", L"Filter A", {broken}));
    behaviour.devices.push_back(Device("B", L"Filter B", {{"PageB"}}));
    Register(behaviour);
    ModalSteps steps([&] {
        // The message has already been shown when the first step runs, so opening the start filter
        // comes before it.
        EXPECT_THAT(boxes_.Texts(), ElementsAre(kPageCannotBeActivated));
        // No pane is current, but both filters stay listed and the second can still be opened.
        EXPECT_EQ(dialog_->CurrentPosition(), -1);
        EXPECT_THAT(TreeTexts(), ElementsAre("Filter A", "Filter B"));
        dialog_->Tree().SelectItem(dialog_->Filters()[1].item);
    });
    steps.Then([&] {
        EXPECT_EQ(dialog_->CurrentPosition(), 1);
        EXPECT_TRUE(HasVisibleStyle(FakePropertyPage::Find("PageB")->window));
        Press(IDCANCEL);
    });
    Run(&steps);
    EXPECT_EQ(steps.Run(), 2u);
}

} // namespace
