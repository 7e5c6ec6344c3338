// SPDX-License-Identifier: BSD-2-Clause
// What the fake COM objects of the window tests share: their IUnknown, with
// reference counting that tells when objects are leaked or over-released, a
// class factory, an ordered log of the calls they receive, and class
// identifiers for fake classes.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class FakeComObject {
  public:
    // Fake objects alive right now, of every kind.
    static int LiveObjects();

  protected:
    FakeComObject();
    virtual ~FakeComObject();
    ULONG AddRefImpl();
    ULONG ReleaseImpl();

  private:
    LONG references_ = 1; // the creator's reference
};

// The IUnknown of a fake that implements these interfaces: counted by
// FakeComObject; the class derived from it says which of its pointers
// answers an interface identifier.
template <class... Interfaces> class FakeUnknown : public Interfaces..., public FakeComObject {
  public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        *object = FindInterface(iid);
        if (*object == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }

  protected:
    // The pointer that iid asks for (IUnknown included), or null.
    virtual void* FindInterface(REFIID iid) = 0;
};

// A fake of one interface, which answers IUnknown and that interface's
// identifier own.
template <class Interface, const IID& own> class FakeOf : public FakeUnknown<Interface> {
  protected:
    void* FindInterface(REFIID iid) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, own))
            return static_cast<Interface*>(this);
        return nullptr;
    }
};

// Hands out the interface iid of a new fake: on success the caller has the
// only reference; otherwise the fake is gone again.
template <class Fake> HRESULT HandOutNew(Fake* created, REFIID iid, void** object) {
    const HRESULT result = created->QueryInterface(iid, object);
    created->Release();
    return result;
}

// A class factory that makes its objects with make and refuses aggregation.
class FakeClassFactory : public FakeOf<IClassFactory, IID_IClassFactory> {
  public:
    using Make = std::function<HRESULT(REFIID iid, void** object)>;
    explicit FakeClassFactory(Make make) : make_(std::move(make)) {}

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        *object = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        return make_(iid, object);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

  private:
    Make make_;
};

// Calls received by fake objects, each as "object.Method" or
// "object.Method(argument)", in the order they came.
std::vector<std::string>& ComEvents();
void RecordEvent(const std::string& event);
// The events that start with prefix, in order.
std::vector<std::string> EventsOf(const std::string& prefix);
size_t CountEvent(const std::string& event);

// A class identifier of the tests' own, different for every n.
CLSID TestClassId(int n);

// Runs every message that is waiting, the way the framework's modal loop does.
void PumpMessages();
