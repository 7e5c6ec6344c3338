// SPDX-License-Identifier: BSD-2-Clause
#include "tests/configurator/test_pane.h"

#include "configurator/resource_ids.h"
#include "tests/configurator/fake_com.h"

// Stands in for a real page: callbacks are logged as name, dot and event and answered from the
// public fields a test sets, while OK and Cancel are logged before ConfigPage handles them.
TestPane::TestPane(const char* name) : ConfigPage(IDD_PROPERTY_PAGE_HOST, name), name_(name) {}

void TestPane::Event(const std::string& what) {
    RecordEvent(name_ + "." + what);
}

bool TestPane::OnPageActivate() {
    Event("OnPageActivate");
    return activate;
}

bool TestPane::CanLeavePage() {
    Event("CanLeavePage");
    return can_leave;
}

bool TestPane::CanCancel() {
    Event("CanCancel");
    return can_cancel;
}

void TestPane::GetMinimumSize(int* width, int* height) {
    ConfigPage::GetMinimumSize(width, height);
    // Each dimension is overridden on its own, so 0 counts as a real minimum and a negative value
    // keeps what ConfigPage reported.
    if (minimum_width >= 0) *width = minimum_width;
    if (minimum_height >= 0) *height = minimum_height;
}

void TestPane::OnOK() {
    Event("OnOK");
    ConfigPage::OnOK();
}

void TestPane::OnCancel() {
    Event("OnCancel");
    ConfigPage::OnCancel();
}

void TestPane::DoDataExchange(CDataExchange* exchange) {
    if (exchange->m_bSaveAndValidate) {
        Event("Validate");
        if (!validates) exchange->Fail();
    }
}
