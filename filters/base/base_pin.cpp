// SPDX-License-Identifier: BSD-2-Clause
#include "filters/base/base_pin.h"

#include "filters/base/enumerators.h"

#include <vfwmsgs.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace velm {

bool MatchesPartialType(const AM_MEDIA_TYPE& full, const AM_MEDIA_TYPE* partial) {
    if (partial == nullptr) return true;
    if (!IsEqualGUID(partial->majortype, GUID_NULL) &&
        !IsEqualGUID(partial->majortype, full.majortype))
        return false;
    if (!IsEqualGUID(partial->subtype, GUID_NULL) && !IsEqualGUID(partial->subtype, full.subtype))
        return false;
    if (!IsEqualGUID(partial->formattype, GUID_NULL) &&
        !IsEqualGUID(partial->formattype, full.formattype))
        return false;
    return true;
}

namespace {

bool IsFullySpecified(const AM_MEDIA_TYPE* type) {
    return type != nullptr && !IsEqualGUID(type->majortype, GUID_NULL) &&
           !IsEqualGUID(type->subtype, GUID_NULL) && !IsEqualGUID(type->formattype, GUID_NULL);
}

} // namespace

BasePin::BasePin(BaseFilter& filter, const wchar_t* name, PIN_DIRECTION direction)
    : filter_(filter), name_(name), direction_(direction) {}

STDMETHODIMP BasePin::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPin))
        *object = static_cast<IPin*>(this);
    else
        *object = FindInterface(iid);
    if (*object == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// A pin lives as long as its filter: its references are the filter's.
STDMETHODIMP_(ULONG) BasePin::AddRef() {
    return filter_.AddRef();
}

STDMETHODIMP_(ULONG) BasePin::Release() {
    return filter_.Release();
}

HRESULT BasePin::TryConnection(IPin* receiver, const AM_MEDIA_TYPE& type) {
    if (CheckMediaType(type) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
    peer_ = ComPtr<IPin>(receiver);
    type_ = MediaType(type);
    HRESULT result = receiver->ReceiveConnection(this, &type);
    if (SUCCEEDED(result)) {
        result = CompleteConnect(receiver);
        if (SUCCEEDED(result)) return S_OK;
        receiver->Disconnect();
    }
    ClearConnection();
    return FAILED(result) ? result : E_FAIL;
}

void BasePin::ClearConnection() {
    peer_ = nullptr;
    type_ = MediaType();
}

STDMETHODIMP BasePin::Connect(IPin* receiver, const AM_MEDIA_TYPE* type) {
    if (receiver == nullptr) return E_POINTER;
    Hold hold(filter_.FilterLock());
    if (direction_ != PINDIR_OUTPUT) return E_UNEXPECTED;
    if (peer_) return VFW_E_ALREADY_CONNECTED;
    if (filter_.State() != State_Stopped) return VFW_E_NOT_STOPPED;
    if (IsFullySpecified(type)) return TryConnection(receiver, *type);

    // Our own types first, then the receiver's.
    for (const MediaType& own : ProposedTypes())
        if (MatchesPartialType(own.Get(), type) && TryConnection(receiver, own.Get()) == S_OK)
            return S_OK;
    ComPtr<IEnumMediaTypes> theirs;
    if (SUCCEEDED(receiver->EnumMediaTypes(theirs.ReleaseAndGetAddressOf()))) {
        AM_MEDIA_TYPE* offered = nullptr;
        while (theirs->Next(1, &offered, nullptr) == S_OK) {
            const bool connected =
                MatchesPartialType(*offered, type) && TryConnection(receiver, *offered) == S_OK;
            DeleteMediaType(offered);
            if (connected) return S_OK;
        }
    }
    return VFW_E_NO_ACCEPTABLE_TYPES;
}

STDMETHODIMP BasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) {
    if (connector == nullptr || type == nullptr) return E_POINTER;
    Hold hold(filter_.FilterLock());
    if (direction_ != PINDIR_INPUT) return E_UNEXPECTED;
    if (peer_) return VFW_E_ALREADY_CONNECTED;
    if (filter_.State() != State_Stopped) return VFW_E_NOT_STOPPED;
    PIN_DIRECTION theirs = PINDIR_INPUT;
    if (FAILED(connector->QueryDirection(&theirs)) || theirs != PINDIR_OUTPUT)
        return VFW_E_INVALID_DIRECTION;
    if (CheckMediaType(*type) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
    peer_ = ComPtr<IPin>(connector);
    type_ = MediaType(*type);
    const HRESULT result = CompleteConnect(connector);
    if (FAILED(result)) {
        ClearConnection();
        return result;
    }
    return S_OK;
}

STDMETHODIMP BasePin::Disconnect() {
    Hold hold(filter_.FilterLock());
    if (filter_.State() != State_Stopped) return VFW_E_NOT_STOPPED;
    if (!peer_) return S_FALSE;
    BreakConnect();
    ClearConnection();
    return S_OK;
}

STDMETHODIMP BasePin::ConnectedTo(IPin** pin) {
    if (pin == nullptr) return E_POINTER;
    Hold hold(filter_.FilterLock());
    *pin = peer_.Get();
    if (*pin == nullptr) return VFW_E_NOT_CONNECTED;
    (*pin)->AddRef();
    return S_OK;
}

STDMETHODIMP BasePin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
    if (type == nullptr) return E_POINTER;
    Hold hold(filter_.FilterLock());
    if (!peer_) {
        std::memset(type, 0, sizeof *type);
        return VFW_E_NOT_CONNECTED;
    }
    return CopyMediaTypeInto(type, type_.Get());
}

STDMETHODIMP BasePin::QueryPinInfo(PIN_INFO* info) {
    if (info == nullptr) return E_POINTER;
    info->pFilter = &filter_;
    filter_.AddRef();
    const size_t length = std::min(name_.size(), sizeof info->achName / sizeof(WCHAR) - 1);
    wmemcpy(info->achName, name_.c_str(), length);
    info->achName[length] = L'\0';
    info->dir = direction_;
    return S_OK;
}

STDMETHODIMP BasePin::QueryDirection(PIN_DIRECTION* direction) {
    if (direction == nullptr) return E_POINTER;
    *direction = direction_;
    return S_OK;
}

STDMETHODIMP BasePin::QueryId(LPWSTR* id) {
    if (id == nullptr) return E_POINTER;
    const size_t bytes = (name_.size() + 1) * sizeof(wchar_t);
    *id = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (*id == nullptr) return E_OUTOFMEMORY;
    std::memcpy(*id, name_.c_str(), bytes);
    return S_OK;
}

STDMETHODIMP BasePin::QueryAccept(const AM_MEDIA_TYPE* type) {
    if (type == nullptr) return E_POINTER;
    return CheckMediaType(*type) == S_OK ? S_OK : S_FALSE;
}

STDMETHODIMP BasePin::EnumMediaTypes(IEnumMediaTypes** types) {
    if (types == nullptr) return E_POINTER;
    *types = new MediaTypeEnumerator(ProposedTypes());
    return S_OK;
}

STDMETHODIMP BasePin::QueryInternalConnections(IPin**, ULONG*) {
    return E_NOTIMPL;
}

} // namespace velm
