// SPDX-License-Identifier: BSD-2-Clause
#include "tests/configurator/fake_device_enumerator.h"

#include <uuids.h>

// Builds the chain of objects a client walks to list devices: class factory, device enumerator,
// category enumerator, monikers, and a new filter or property bag for each bind that succeeds.
// Each link keeps its own copy of the configured behaviour, so it does not depend on the link that
// made it or on the caller's struct. The configured results are returned at the link they belong
// to, which lets a test break the walk at one chosen step. The two statics are overwritten by each
// CreateClassEnumerator call and are not reset by a new registration.
CLSID FakeSystemDeviceEnum::last_category = {};
// Starts at a value other than 0, so that a check for flags 0 cannot pass before a first
// CreateClassEnumerator call.
DWORD FakeSystemDeviceEnum::last_flags = 0xFFFFFFFF;

namespace {

class FakePropertyBag : public FakeOf<IPropertyBag, IID_IPropertyBag> {
  public:
    explicit FakePropertyBag(const FakeDevice& device) : device_(device) {}
    ~FakePropertyBag() override { RecordEvent(device_.filter.name + ".Bag.Destroyed"); }
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override {
        // A plain read of the name gives "GoodA.Read(FriendlyName)" for the filter GoodA; another
        // property or a non-null log changes the text, so a test that compares the exact event
        // notices both.
        RecordEvent(device_.filter.name + ".Read(" +
                    std::string(wcscmp(name, L"FriendlyName") == 0 ? "FriendlyName" : "other") +
                    (log == nullptr ? ")" : ", log)"));
        // Compared with S_OK and not tested with FAILED, so a success code such as S_FALSE also
        // leaves value untouched.
        if (device_.read_result != S_OK) return device_.read_result;
        // The caller has to set vt to VT_BSTR before the call; a variant fresh from VariantInit is
        // VT_EMPTY and is refused.
        if (value->vt != VT_BSTR) return E_INVALIDARG;
        // The caller owns this string and frees it, for example with VariantClear.
        value->bstrVal = SysAllocString(device_.friendly_name.c_str());
        return S_OK;
    }
    STDMETHODIMP Write(LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }

  private:
    FakeDevice device_;
};

class FakeMoniker : public FakeOf<IMoniker, IID_IMoniker> {
  public:
    explicit FakeMoniker(const FakeDevice& device) : device_(device) {}
    ~FakeMoniker() override { RecordEvent(device_.filter.name + ".Moniker.Destroyed"); }

    STDMETHODIMP BindToObject(IBindCtx* context, IMoniker* left, REFIID iid,
                              void** object) override {
        *object = nullptr;
        // Only a plain bind is accepted. The check comes before anything is created, so a refused
        // bind leaves no event and no live object.
        if (context != nullptr || left != nullptr) return E_INVALIDARG;
        if (FAILED(device_.bind_object_result)) return device_.bind_object_result;
        return HandOutNew(new FakeFilter(device_.filter), iid, object);
    }
    STDMETHODIMP BindToStorage(IBindCtx* context, IMoniker* left, REFIID iid,
                               void** object) override {
        *object = nullptr;
        if (context != nullptr || left != nullptr) return E_INVALIDARG;
        if (FAILED(device_.bind_storage_result)) return device_.bind_storage_result;
        // The bag copies the device, so it can still be read after the moniker has been released.
        return HandOutNew(new FakePropertyBag(device_), iid, object);
    }

    STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP IsDirty() override { return E_NOTIMPL; }
    STDMETHODIMP Load(IStream*) override { return E_NOTIMPL; }
    STDMETHODIMP Save(IStream*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP Reduce(IBindCtx*, DWORD, IMoniker**, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP ComposeWith(IMoniker*, BOOL, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP Enum(BOOL, IEnumMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP IsEqual(IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP Hash(DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP IsRunning(IBindCtx*, IMoniker*, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTimeOfLastChange(IBindCtx*, IMoniker*, FILETIME*) override { return E_NOTIMPL; }
    STDMETHODIMP Inverse(IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP CommonPrefixWith(IMoniker*, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP RelativePathTo(IMoniker*, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR*) override { return E_NOTIMPL; }
    STDMETHODIMP ParseDisplayName(IBindCtx*, IMoniker*, LPOLESTR, ULONG*, IMoniker**) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP IsSystemMoniker(DWORD*) override { return E_NOTIMPL; }

  private:
    FakeDevice device_;
};

class FakeEnumMoniker : public FakeOf<IEnumMoniker, IID_IEnumMoniker> {
  public:
    explicit FakeEnumMoniker(const std::vector<FakeDevice>& devices) : devices_(devices) {}
    ~FakeEnumMoniker() override { RecordEvent("Enum.Destroyed"); }
    STDMETHODIMP Next(ULONG count, IMoniker** monikers, ULONG* fetched) override {
        RecordEvent("Enum.Next");
        ULONG given = 0;
        // Each moniker goes out with the reference it was created with, which the caller must
        // release. With seven devices and a count of 1, seven calls return S_OK and the eighth
        // gives nothing and returns S_FALSE.
        while (given < count && next_ < devices_.size())
            monikers[given++] = new FakeMoniker(devices_[next_++]);
        if (fetched != nullptr) *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG) override { return E_NOTIMPL; }
    STDMETHODIMP Reset() override {
        RecordEvent("Enum.Reset");
        next_ = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumMoniker**) override { return E_NOTIMPL; }

  private:
    std::vector<FakeDevice> devices_;
    size_t next_ = 0;
};

class FakeCreateDevEnum : public FakeOf<ICreateDevEnum, IID_ICreateDevEnum> {
  public:
    explicit FakeCreateDevEnum(const FakeEnumeratorBehaviour& behaviour) : behaviour_(behaviour) {}
    ~FakeCreateDevEnum() override { RecordEvent("DevEnum.Destroyed"); }
    STDMETHODIMP CreateClassEnumerator(REFCLSID category, IEnumMoniker** enumerator,
                                       DWORD flags) override {
        RecordEvent("DevEnum.CreateClassEnumerator");
        FakeSystemDeviceEnum::last_category = category;
        FakeSystemDeviceEnum::last_flags = flags;
        *enumerator =
            behaviour_.returns_class_enumerator ? new FakeEnumMoniker(behaviour_.devices) : nullptr;
        // The result does not depend on whether an enumerator was handed out. A test can pair a
        // failure with a non-null pointer, which the caller still has to release, or S_FALSE with
        // null for an empty category.
        return behaviour_.class_enumerator_result;
    }

  private:
    FakeEnumeratorBehaviour behaviour_;
};

} // namespace

FakeSystemDeviceEnum::FakeSystemDeviceEnum(const FakeEnumeratorBehaviour& behaviour) {
    // behaviour is captured by value because the factory is called long after the constructor's
    // argument may be gone.
    factory_.Attach(new FakeClassFactory([behaviour](REFIID iid, void** object) {
        if (FAILED(behaviour.create_instance_result)) return behaviour.create_instance_result;
        return HandOutNew(new FakeCreateDevEnum(behaviour), iid, object);
    }));
    // With REGCLS_MULTIPLEUSE one registration serves repeated creation requests. If it fails, the
    // zero cookie makes Registered() false and tells the destructor that there is nothing to
    // revoke.
    if (FAILED(CoRegisterClassObject(CLSID_SystemDeviceEnum, factory_.Get(), CLSCTX_INPROC_SERVER,
                                     REGCLS_MULTIPLEUSE, &cookie_)))
        cookie_ = 0;
}

FakeSystemDeviceEnum::~FakeSystemDeviceEnum() {
    // Runs before the members are destroyed, so the class is withdrawn while factory_ still holds
    // the factory.
    if (cookie_ != 0) CoRevokeClassObject(cookie_);
}
