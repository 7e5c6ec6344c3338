// SPDX-License-Identifier: BSD-2-Clause
#include "tests/configurator/fake_filter.h"

#include <cstring>

// Acts as a media filter that does nothing but offer property pages, and answers from its own copy
// of the behaviour a test configured.
FakeFilter::FakeFilter(const FakeFilterBehaviour& filterBehaviour) : behaviour(filterBehaviour) {
    RecordEvent(behaviour.name + ".Created");
}

FakeFilter::~FakeFilter() {
    RecordEvent(behaviour.name + ".Destroyed");
}

void* FakeFilter::FindInterface(REFIID iid) {
    // Both base interfaces derive from IUnknown, so the cast has to name one of them; using the
    // same one each time keeps the object's COM identity stable.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPersist) ||
        IsEqualIID(iid, IID_IMediaFilter) || IsEqualIID(iid, IID_IBaseFilter))
        return static_cast<IBaseFilter*>(this);
    if (behaviour.specify_pages && IsEqualIID(iid, IID_ISpecifyPropertyPages))
        return static_cast<ISpecifyPropertyPages*>(this);
    return nullptr;
}

STDMETHODIMP FakeFilter::GetPages(CAUUID* pages) {
    RecordEvent(behaviour.name + ".GetPages");
    pages->cElems = 0;
    pages->pElems = nullptr;
    if (behaviour.pages_result != S_OK) return behaviour.pages_result;
    pages->cElems = static_cast<ULONG>(behaviour.pages.size());
    // One spare element keeps the size above zero for an empty list. The caller frees the array
    // with CoTaskMemFree.
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID) * (behaviour.pages.size() + 1)));
    if (!behaviour.pages.empty())
        std::memcpy(pages->pElems, behaviour.pages.data(), sizeof(GUID) * behaviour.pages.size());
    return S_OK;
}
