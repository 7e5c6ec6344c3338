// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/page_site.h"

#include "configurator/product.h"

#include <gtest/gtest.h>

namespace {

// Tells when the site has deleted itself.
class WatchedSite : public PageSite {
  public:
    // The flag belongs to the test and must outlive the site, because the destructor writes to it.
    WatchedSite(LCID locale, bool* deleted) : PageSite(locale), deleted_(deleted) {}
    ~WatchedSite() override { *deleted_ = true; }

  private:
    bool* deleted_;
};

TEST(PageSite, AnswersTheLocaleItWasGiven) {
    PageSite* site = new PageSite(velm::kPageLocale);
    // A new site starts with no references. The test takes the first one here, and the matching
    // Release deletes the site.
    site->AddRef();
    LCID locale = 0;
    EXPECT_EQ(site->GetLocaleID(&locale), S_OK);
    EXPECT_EQ(locale, 0x0800u);
    EXPECT_EQ(site->GetLocaleID(nullptr), E_POINTER);
    site->Release();
}

TEST(PageSite, HandsOutItselfForItsTwoInterfacesOnly) {
    PageSite* site = new PageSite(velm::kPageLocale);
    EXPECT_EQ(site->AddRef(), 1u);

    void* object = nullptr;
    EXPECT_EQ(site->QueryInterface(IID_IUnknown, &object), S_OK);
    // Both interfaces must come back as the same address, since COM compares objects by their
    // IUnknown pointer.
    EXPECT_EQ(object, static_cast<IPropertyPageSite*>(site));
    object = nullptr;
    EXPECT_EQ(site->QueryInterface(IID_IPropertyPageSite, &object), S_OK);
    EXPECT_EQ(object, static_cast<IPropertyPageSite*>(site));
    // Each interface handed out holds a reference.
    EXPECT_EQ(site->AddRef(), 4u);
    // Takes back the probing reference of the line above. Three remain: the test's own and one for
    // each successful QueryInterface.
    site->Release();

    for (const IID& other : {IID_IPropertyPage, IID_IDispatch, IID_IPropertyNotifySink}) {
        // A non-null start value shows that a refused query clears the output pointer.
        object = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(site->QueryInterface(other, &object), E_NOINTERFACE);
        EXPECT_EQ(object, nullptr);
    }
    EXPECT_EQ(site->Release(), 2u);
    EXPECT_EQ(site->Release(), 1u);
    // At 0 the site has deleted itself, so nothing may touch it after this call.
    EXPECT_EQ(site->Release(), 0u);
}

TEST(PageSite, DeletesItselfWhenTheLastReferenceGoes) {
    bool deleted = false;
    PageSite* site = new WatchedSite(velm::kPageLocale, &deleted);
    site->AddRef();
    site->AddRef();
    // The first Release leaves one of two references, so the flag must still be false.
    site->Release();
    EXPECT_FALSE(deleted);
    site->Release();
    EXPECT_TRUE(deleted);
}

TEST(PageSite, AcceptsStatusChangesAndOffersNoContainerOrAccelerators) {
    PageSite* site = new PageSite(velm::kPageLocale);
    site->AddRef();
    EXPECT_EQ(site->OnStatusChange(PROPPAGESTATUS_DIRTY), S_OK);
    EXPECT_EQ(site->OnStatusChange(PROPPAGESTATUS_VALIDATE), S_OK);
    IUnknown* container = nullptr;
    EXPECT_EQ(site->GetPageContainer(&container), E_NOTIMPL);
    MSG message = {};
    EXPECT_EQ(site->TranslateAccelerator(&message), E_NOTIMPL);
    site->Release();
}

} // namespace
