// SPDX-License-Identifier: BSD-2-Clause
#include "tests/configurator/fake_device_enumerator.h"

#include <uuids.h>

CLSID FakeSystemDeviceEnum::last_category = {};
DWORD FakeSystemDeviceEnum::last_flags = 0xFFFFFFFF;

namespace {

template <typename Interface> HRESULT Hand(Interface* self, REFIID iid, REFIID own, void** object) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, own)) {
        *object = self;
        self->AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

class FakePropertyBag : public IPropertyBag, public FakeComObject {
  public:
    explicit FakePropertyBag(const FakeDevice& device) : device_(device) {}
    ~FakePropertyBag() override { RecordEvent(device_.filter.name + ".Bag.Destroyed"); }
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        return Hand<IPropertyBag>(this, iid, IID_IPropertyBag, object);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override {
        RecordEvent(device_.filter.name + ".Read(" +
                    std::string(wcscmp(name, L"FriendlyName") == 0 ? "FriendlyName" : "other") +
                    (log == nullptr ? ")" : ", log)"));
        if (device_.read_result != S_OK) return device_.read_result;
        if (value->vt != VT_BSTR) return E_INVALIDARG;
        value->bstrVal = SysAllocString(device_.friendly_name.c_str());
        return S_OK;
    }
    STDMETHODIMP Write(LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }

  private:
    FakeDevice device_;
};

class FakeMoniker : public IMoniker, public FakeComObject {
  public:
    explicit FakeMoniker(const FakeDevice& device) : device_(device) {}
    ~FakeMoniker() override { RecordEvent(device_.filter.name + ".Moniker.Destroyed"); }
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        return Hand<IMoniker>(this, iid, IID_IMoniker, object);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }

    STDMETHODIMP BindToObject(IBindCtx* context, IMoniker* left, REFIID iid,
                              void** object) override {
        *object = nullptr;
        if (context != nullptr || left != nullptr) return E_INVALIDARG;
        if (FAILED(device_.bind_object_result)) return device_.bind_object_result;
        FakeFilter* filter = new FakeFilter(device_.filter);
        const HRESULT result = filter->QueryInterface(iid, object);
        filter->Release();
        return result;
    }
    STDMETHODIMP BindToStorage(IBindCtx* context, IMoniker* left, REFIID iid,
                               void** object) override {
        *object = nullptr;
        if (context != nullptr || left != nullptr) return E_INVALIDARG;
        if (FAILED(device_.bind_storage_result)) return device_.bind_storage_result;
        FakePropertyBag* bag = new FakePropertyBag(device_);
        const HRESULT result = bag->QueryInterface(iid, object);
        bag->Release();
        return result;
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

class FakeEnumMoniker : public IEnumMoniker, public FakeComObject {
  public:
    explicit FakeEnumMoniker(const std::vector<FakeDevice>& devices) : devices_(devices) {}
    ~FakeEnumMoniker() override { RecordEvent("Enum.Destroyed"); }
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        return Hand<IEnumMoniker>(this, iid, IID_IEnumMoniker, object);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }
    STDMETHODIMP Next(ULONG count, IMoniker** monikers, ULONG* fetched) override {
        RecordEvent("Enum.Next");
        ULONG given = 0;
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

class FakeCreateDevEnum : public ICreateDevEnum, public FakeComObject {
  public:
    explicit FakeCreateDevEnum(const FakeEnumeratorBehaviour& behaviour) : behaviour_(behaviour) {}
    ~FakeCreateDevEnum() override { RecordEvent("DevEnum.Destroyed"); }
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        return Hand<ICreateDevEnum>(this, iid, IID_ICreateDevEnum, object);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }
    STDMETHODIMP CreateClassEnumerator(REFCLSID category, IEnumMoniker** enumerator,
                                       DWORD flags) override {
        RecordEvent("DevEnum.CreateClassEnumerator");
        FakeSystemDeviceEnum::last_category = category;
        FakeSystemDeviceEnum::last_flags = flags;
        *enumerator =
            behaviour_.returns_class_enumerator ? new FakeEnumMoniker(behaviour_.devices) : nullptr;
        return behaviour_.class_enumerator_result;
    }

  private:
    FakeEnumeratorBehaviour behaviour_;
};

class DevEnumFactory : public IClassFactory, public FakeComObject {
  public:
    explicit DevEnumFactory(const FakeEnumeratorBehaviour& behaviour) : behaviour_(behaviour) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        return Hand<IClassFactory>(this, iid, IID_IClassFactory, object);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        *object = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        if (FAILED(behaviour_.create_instance_result)) return behaviour_.create_instance_result;
        FakeCreateDevEnum* enumerator = new FakeCreateDevEnum(behaviour_);
        const HRESULT result = enumerator->QueryInterface(iid, object);
        enumerator->Release();
        return result;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

  private:
    FakeEnumeratorBehaviour behaviour_;
};

} // namespace

FakeSystemDeviceEnum::FakeSystemDeviceEnum(const FakeEnumeratorBehaviour& behaviour) {
    factory_.Attach(new DevEnumFactory(behaviour));
    if (FAILED(CoRegisterClassObject(CLSID_SystemDeviceEnum, factory_.Get(), CLSCTX_INPROC_SERVER,
                                     REGCLS_MULTIPLEUSE, &cookie_)))
        cookie_ = 0;
}

FakeSystemDeviceEnum::~FakeSystemDeviceEnum() {
    if (cookie_ != 0) CoRevokeClassObject(cookie_);
}
