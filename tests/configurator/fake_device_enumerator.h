// SPDX-License-Identifier: BSD-2-Clause
// A system device enumerator of the tests' own, registered in the test's
// apartment under the system's class identifier for as long as the object
// lives. Its category enumerator hands out one moniker per configured
// device; each moniker binds to a new fake filter and to a property bag
// with the device's friendly name. Each object records its end as an event:
// "name.Moniker.Destroyed" and "name.Bag.Destroyed" with the device's filter
// name, "Enum.Destroyed", "DevEnum.Destroyed".
#pragma once

#include "configurator/framework/com_ptr.h"
#include "tests/configurator/fake_filter.h"

#include <strmif.h>

#include <string>
#include <vector>

struct FakeDevice {
    FakeFilterBehaviour filter;
    std::wstring friendly_name;
    HRESULT bind_object_result = S_OK;
    HRESULT bind_storage_result = S_OK;
    HRESULT read_result = S_OK;
};

struct FakeEnumeratorBehaviour {
    HRESULT create_instance_result = S_OK; // making the device enumerator
    HRESULT class_enumerator_result = S_OK;
    bool returns_class_enumerator = true;
    std::vector<FakeDevice> devices;
};

class FakeSystemDeviceEnum {
  public:
    explicit FakeSystemDeviceEnum(const FakeEnumeratorBehaviour& behaviour);
    FakeSystemDeviceEnum(const FakeSystemDeviceEnum&) = delete;
    FakeSystemDeviceEnum& operator=(const FakeSystemDeviceEnum&) = delete;
    ~FakeSystemDeviceEnum();

    bool Registered() const { return cookie_ != 0; }

    // The category and flags of the last CreateClassEnumerator.
    static CLSID last_category;
    static DWORD last_flags;

  private:
    ComPtr<IClassFactory> factory_;
    DWORD cookie_ = 0;
};
