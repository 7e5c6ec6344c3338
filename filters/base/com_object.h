// SPDX-License-Identifier: BSD-2-Clause
// The IUnknown of every object of a filter module, written once. A
// ComObject counts its references (starting with the creator's one), deletes
// itself when the last one goes, and holds the module while it lives, so
// that DllCanUnloadNow says no while any object is alive. The class derived
// from it names the interfaces (or abstract bases) it implements as template
// arguments and says which of its pointers answers an interface identifier.
#pragma once

#include "filters/base/server_module.h"

#include <unknwn.h>

namespace velm {

template <class... Bases> class ComObject : public Bases... {
  public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = FindInterface(iid);
        if (*object == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&references_); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return left;
    }

  protected:
    ComObject() { HoldServer(); }
    virtual ~ComObject() { ReleaseServer(); }

    // The pointer of the interface that iid asks for (IUnknown included), or
    // null when the object does not answer it.
    virtual void* FindInterface(REFIID iid) = 0;

  private:
    LONG references_ = 1;
};

// Hands out the interface iid of a new object: on success the caller gets
// the only reference; otherwise the object is deleted again.
template <class Object> HRESULT HandOutNew(Object* created, REFIID iid, void** object) {
    const HRESULT result = created->QueryInterface(iid, object);
    created->Release();
    return result;
}

} // namespace velm
