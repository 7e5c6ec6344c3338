// SPDX-License-Identifier: BSD-2-Clause
#include "filters/base/base_filter.h"

#include "filters/base/base_pin.h"
#include "filters/base/enumerators.h"

#include <evcode.h>
#include <vfwmsgs.h>

#include <algorithm>
#include <cwchar>

namespace velm {

// Keeps the state, clock, start time and graph membership of a filter and leaves the real work to
// the hooks of the derived class. Stop, Pause and Run call OnStop, OnPause and OnRun under the
// filter lock and then record the new state. StreamTime builds on the clock and on the start time
// given to Run, while pin queries go through PinCount and PinAt.
STDMETHODIMP BaseFilter::GetClassID(CLSID* clsid) {
    if (clsid == nullptr) return E_POINTER;
    *clsid = ClassId();
    return S_OK;
}

STDMETHODIMP BaseFilter::Stop() {
    Hold hold(filterLock_);
    if (state_ == State_Stopped) return S_OK;
    const HRESULT result = OnStop();
    // The filter counts as stopped even when OnStop failed; the caller still gets the failure.
    state_ = State_Stopped;
    return result;
}

STDMETHODIMP BaseFilter::Pause() {
    Hold hold(filterLock_);
    if (state_ == State_Paused) return S_OK;
    // The hook receives the state being left, so it can tell a start from stopped from a pause
    // while running. If it fails, that state remains.
    const HRESULT result = OnPause(state_);
    if (FAILED(result)) return result;
    state_ = State_Paused;
    return result;
}

STDMETHODIMP BaseFilter::Run(REFERENCE_TIME start) {
    Hold hold(filterLock_);
    if (state_ == State_Running) return S_OK;
    // A stopped filter passes through paused first, so OnRun can rely on a successful OnPause. If
    // OnRun then fails, the filter stays paused.
    if (state_ == State_Stopped) {
        const HRESULT paused = OnPause(State_Stopped);
        if (FAILED(paused)) return paused;
        state_ = State_Paused;
    }
    start_ = start;
    const HRESULT result = OnRun(start);
    if (FAILED(result)) return result;
    state_ = State_Running;
    return result;
}

STDMETHODIMP BaseFilter::GetState(DWORD, FILTER_STATE* state) {
    if (state == nullptr) return E_POINTER;
    // State changes finish within their call and under this lock, so there is no intermediate
    // state to wait for and the timeout goes unused.
    Hold hold(filterLock_);
    *state = state_;
    return S_OK;
}

STDMETHODIMP BaseFilter::SetSyncSource(IReferenceClock* clock) {
    Hold hold(filterLock_);
    clock_ = ComPtr<IReferenceClock>(clock);
    return S_OK;
}

STDMETHODIMP BaseFilter::GetSyncSource(IReferenceClock** clock) {
    if (clock == nullptr) return E_POINTER;
    Hold hold(filterLock_);
    *clock = clock_.Get();
    if (*clock != nullptr) (*clock)->AddRef();
    return S_OK;
}

bool BaseFilter::StreamTime(REFERENCE_TIME* now) {
    Hold hold(filterLock_);
    if (state_ != State_Running || !clock_) return false;
    REFERENCE_TIME time = 0;
    if (FAILED(clock_->GetTime(&time))) return false;
    *now = time - start_;
    return true;
}

STDMETHODIMP BaseFilter::EnumPins(IEnumPins** pins) {
    if (pins == nullptr) return E_POINTER;
    std::vector<ComPtr<IPin>> list;
    // The enumerator gets a list made now; pins added later do not appear in it.
    for (int i = 0; i < PinCount(); ++i) list.emplace_back(static_cast<IPin*>(PinAt(i)));
    *pins = new PinEnumerator(std::move(list));
    return S_OK;
}

STDMETHODIMP BaseFilter::FindPin(LPCWSTR id, IPin** pin) {
    if (id == nullptr || pin == nullptr) return E_POINTER;
    *pin = nullptr;
    for (int i = 0; i < PinCount(); ++i) {
        BasePin* candidate = PinAt(i);
        if (candidate->Name() == id) {
            *pin = candidate;
            candidate->AddRef();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

STDMETHODIMP BaseFilter::QueryFilterInfo(FILTER_INFO* info) {
    if (info == nullptr) return E_POINTER;
    // A name too long for achName is cut to leave room for the terminator: of 200 characters, 127
    // fit into the 128.
    const size_t length = std::min(name_.size(), sizeof info->achName / sizeof(WCHAR) - 1);
    wmemcpy(info->achName, name_.c_str(), length);
    info->achName[length] = L'\0';
    info->pGraph = graph_;
    // The caller receives a reference of its own and must release pGraph when it is not null.
    if (graph_ != nullptr) graph_->AddRef();
    return S_OK;
}

STDMETHODIMP BaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
    Hold hold(filterLock_);
    // A null graph means that the filter leaves, which also clears the name. As no reference is
    // taken, the graph must make that call before it goes away.
    graph_ = graph;
    name_ = graph != nullptr && name != nullptr ? name : L"";
    return S_OK;
}

STDMETHODIMP BaseFilter::QueryVendorInfo(LPWSTR*) {
    return E_NOTIMPL;
}

HRESULT BaseFilter::NotifyEvent(long code, LONG_PTR first, LONG_PTR second) {
    // Events can be sent only while the filter is in a graph.
    if (graph_ == nullptr) return E_UNEXPECTED;
    ComPtr<IMediaEventSink> sink;
    if (FAILED(graph_->QueryInterface(IID_IMediaEventSink, sink.ReleaseAndGetVoidAddressOf())))
        return E_NOINTERFACE;
    // EC_COMPLETE names the filter that completed.
    if (code == EC_COMPLETE && second == 0) second = reinterpret_cast<LONG_PTR>(this);
    return sink->Notify(code, first, second);
}

} // namespace velm
