// SPDX-License-Identifier: BSD-2-Clause
// IPin for the package's filters: the connection (peer and media type), the
// media types a pin proposes, its name and direction. A pin lives inside
// its filter and counts its references on the filter. The pin classes
// derived from it check media types (CheckMediaType), propose them
// (ProposedTypes) and finish or break a connection (CompleteConnect,
// BreakConnect); the output pin's connection is in OutputPin.
#pragma once

#include "configurator/framework/com_ptr.h"
#include "filters/base/base_filter.h"
#include "filters/base/media_type.h"

#include <string>
#include <vector>

namespace velm {

class BasePin : public IPin {
  public:
    BasePin(BaseFilter& filter, const wchar_t* name, PIN_DIRECTION direction);
    virtual ~BasePin() = default;
    BasePin(const BasePin&) = delete;
    BasePin& operator=(const BasePin&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP Connect(IPin* receiver, const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP ConnectedTo(IPin** pin) override;
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* type) override;
    STDMETHODIMP QueryPinInfo(PIN_INFO* info) override;
    STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override;
    STDMETHODIMP QueryId(LPWSTR* id) override;
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** types) override;
    STDMETHODIMP QueryInternalConnections(IPin** pins, ULONG* count) override;
    // Input pins override these four; an output pin is told nothing.
    STDMETHODIMP EndOfStream() override { return E_UNEXPECTED; }
    STDMETHODIMP BeginFlush() override { return E_UNEXPECTED; }
    STDMETHODIMP EndFlush() override { return E_UNEXPECTED; }
    STDMETHODIMP NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override {
        return E_UNEXPECTED;
    }

    const std::wstring& Name() const { return name_; }
    bool IsConnected() const { return static_cast<bool>(peer_); }
    IPin* Peer() const { return peer_.Get(); }
    const MediaType& ConnectedType() const { return type_; }
    BaseFilter& Filter() { return filter_; }

    // Whether the pin takes this type: S_OK, or the reason it does not.
    virtual HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) = 0;
    // The types the pin proposes, in order of preference.
    virtual std::vector<MediaType> ProposedTypes() = 0;

  protected:
    // The pointer for interfaces other than IUnknown and IPin, or null.
    virtual void* FindInterface(REFIID iid) {
        (void)iid;
        return nullptr;
    }
    // The peer and the type are set; a failure undoes the connection.
    virtual HRESULT CompleteConnect(IPin* peer) {
        (void)peer;
        return S_OK;
    }
    // The connection goes (the peer and type are still set).
    virtual void BreakConnect() {}
    // Tries one type with a receiving pin (output pins).
    HRESULT TryConnection(IPin* receiver, const AM_MEDIA_TYPE& type);
    void ClearConnection();

    BaseFilter& filter_;

  private:
    std::wstring name_;
    PIN_DIRECTION direction_;
    ComPtr<IPin> peer_;
    MediaType type_;
};

// Whether a full type matches a partial one (GUID_NULL fields match all).
bool MatchesPartialType(const AM_MEDIA_TYPE& full, const AM_MEDIA_TYPE* partial);

} // namespace velm
