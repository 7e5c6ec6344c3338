// SPDX-License-Identifier: BSD-2-Clause
// IBaseFilter for the package's filters: the filter state and its changes,
// the reference clock and the stream time, the graph the filter joined and
// the name it was given there, its pins. The class that derives from it
// adds the pins (PinCount, PinAt) and reacts to state changes (OnStop,
// OnPause, OnRun), which run under the filter lock; IUnknown is the final
// class's (ComObject).
#pragma once

#include "configurator/framework/com_ptr.h"
#include "filters/base/lock.h"

#include <strmif.h>

#include <string>

namespace velm {

class BasePin;

class BaseFilter : public IBaseFilter {
  public:
    // IPersist
    STDMETHODIMP GetClassID(CLSID* clsid) override;
    // IMediaFilter
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Run(REFERENCE_TIME start) override;
    STDMETHODIMP GetState(DWORD timeout, FILTER_STATE* state) override;
    STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;
    STDMETHODIMP GetSyncSource(IReferenceClock** clock) override;
    // IBaseFilter
    STDMETHODIMP EnumPins(IEnumPins** pins) override;
    STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
    STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;
    STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    STDMETHODIMP QueryVendorInfo(LPWSTR* info) override;

    virtual int PinCount() = 0;
    virtual BasePin* PinAt(int index) = 0;

    CriticalSection& FilterLock() { return filterLock_; }
    FILTER_STATE State() const { return state_; }
    // The stream time of the running graph, or false (not running, no clock).
    bool StreamTime(REFERENCE_TIME* now);
    IFilterGraph* Graph() const { return graph_; }
    // Sends an event to the graph's event sink (EC_COMPLETE, EC_ERRORABORT...).
    HRESULT NotifyEvent(long code, LONG_PTR first, LONG_PTR second);

  protected:
    BaseFilter() = default;
    virtual ~BaseFilter() = default;

    // The class identifier that GetClassID reports.
    virtual const CLSID& ClassId() const = 0;

    virtual HRESULT OnStop() { return S_OK; }
    virtual HRESULT OnPause(FILTER_STATE from) {
        (void)from;
        return S_OK;
    }
    virtual HRESULT OnRun(REFERENCE_TIME start) {
        (void)start;
        return S_OK;
    }

  private:
    CriticalSection filterLock_;
    FILTER_STATE state_ = State_Stopped;
    REFERENCE_TIME start_ = 0;
    ComPtr<IReferenceClock> clock_;
    IFilterGraph* graph_ = nullptr; // not held: the graph holds its filters
    std::wstring name_;
};

} // namespace velm
