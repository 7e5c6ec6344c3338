// SPDX-License-Identifier: BSD-2-Clause
#include "tests/filters/change_sink.h"

#include "filters/base/base_filter.h"
#include "filters/base/com_object.h"
#include "filters/base/input_pin.h"

#include <evcode.h>
#include <vfwmsgs.h>

namespace velm_test {
namespace {

// {0D7E3A52-6C41-4F0B-9B8E-2A5F1C9D7E63}
const CLSID kChangeSinkClsid = {
    0x0D7E3A52, 0x6C41, 0x4F0B, {0x9B, 0x8E, 0x2A, 0x5F, 0x1C, 0x9D, 0x7E, 0x63}};

// ReadWaveFormat is called without outputs here, purely to learn whether the format block can be
// read, so a type that says PCM but has no usable format block is turned down as well.
bool IsPcm(const AM_MEDIA_TYPE& type) {
    return IsEqualGUID(type.majortype, MEDIATYPE_Audio) &&
           IsEqualGUID(type.subtype, MEDIASUBTYPE_PCM) && ReadWaveFormat(type, nullptr, nullptr);
}

// The pin refers to the filter and the filter holds the pin by value, so the pin's constructor and
// EndOfStream, which need the complete filter class, are defined after it.
class ChangeSink;

class SinkPin : public velm::InputPin {
  public:
    SinkPin(ChangeSink& sink, ChangeSinkMode mode, GraphRun& run);

    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP Receive(IMediaSample* sample) override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override {
        SetFlushing(true);
        return S_OK;
    }
    STDMETHODIMP EndFlush() override {
        SetFlushing(false);
        return S_OK;
    }
    STDMETHODIMP NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }

    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override {
        return IsPcm(type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    // With nothing to propose, the pin leaves the choice of type to the other side and merely
    // judges it in CheckMediaType.
    std::vector<velm::MediaType> ProposedTypes() override { return {}; }

  protected:
    // Sets the rate and channel count that QueryAccept compares later offers with.
    HRESULT CompleteConnect(IPin*) override {
        ReadWaveFormat(ConnectedType().Get(), &rate_, &channels_);
        return S_OK;
    }

  private:
    ChangeSink& sink_;
    ChangeSinkMode mode_;
    GraphRun& run_;
    int rate_ = 0, channels_ = 0; // of the connection
};

class ChangeSink : public velm::ComObject<velm::BaseFilter, IAMFilterMiscFlags> {
  public:
    ChangeSink(ChangeSinkMode mode, GraphRun& run) : pin_(*this, mode, run) {}

    // The graph manager counts a filter with this flag as a renderer and waits for its
    // EC_COMPLETE, which SinkPin::EndOfStream sends.
    STDMETHODIMP_(ULONG) GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }
    int PinCount() override { return 1; }
    velm::BasePin* PinAt(int index) override { return index == 0 ? &pin_ : nullptr; }

  private:
    ~ChangeSink() override = default;
    void* FindInterface(REFIID iid) override {
        // IPersist, IMediaFilter and IBaseFilter form one inheritance chain, so a single pointer
        // serves them. IUnknown has to come from the same base on each request, because COM
        // compares IUnknown pointers to tell objects apart.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPersist) ||
            IsEqualIID(iid, IID_IMediaFilter) || IsEqualIID(iid, IID_IBaseFilter))
            return static_cast<IBaseFilter*>(this);
        if (IsEqualIID(iid, IID_IAMFilterMiscFlags)) return static_cast<IAMFilterMiscFlags*>(this);
        return nullptr;
    }
    const CLSID& ClassId() const override { return kChangeSinkClsid; }

    SinkPin pin_;
};

SinkPin::SinkPin(ChangeSink& sink, ChangeSinkMode mode, GraphRun& run)
    : InputPin(sink, L"In"), sink_(sink), mode_(mode), run_(run) {}

STDMETHODIMP SinkPin::QueryAccept(const AM_MEDIA_TYPE* type) {
    if (type == nullptr) return E_POINTER;
    int rate = 0, channels = 0;
    if (!IsPcm(*type) || !ReadWaveFormat(*type, &rate, &channels)) return S_FALSE;
    // Unconnected, any readable PCM passes. On a 44100 Hz stereo connection an offer of 48000 Hz
    // stereo gives S_FALSE, and one of 44100 Hz stereo gives S_OK.
    return !IsConnected() || (rate == rate_ && channels == channels_) ? S_OK : S_FALSE;
}

STDMETHODIMP SinkPin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) {
    if (!IsConnected()) return InputPin::ReceiveConnection(connector, type);
    // Connected: a new type for the connection, from the pin it has.
    if (connector == nullptr || type == nullptr) return E_POINTER;
    // Only the pin already at the other end may change the type.
    if (connector != Peer()) return VFW_E_ALREADY_CONNECTED;
    // A refusal returns before anything is stored, so the old connection type and the rate and
    // channel count stay in force.
    if (mode_ == ChangeSinkMode::kRefuses || !IsPcm(*type)) return VFW_E_TYPE_NOT_ACCEPTED;
    SetConnectedType(*type);
    ReadWaveFormat(*type, &rate_, &channels_);
    // With three samples recorded so far this stores 3, the index the first sample after the
    // change will get.
    run_.reconnections.push_back(run_.samples.size());
    return S_OK;
}

STDMETHODIMP SinkPin::Receive(IMediaSample* sample) {
    if (sample == nullptr) return E_POINTER;
    // S_FALSE tells the upstream filter to stop sending; the sample is not recorded.
    if (Flushing()) return S_FALSE;
    RecordSample(sample, &rate_, &channels_, run_);
    return S_OK;
}

STDMETHODIMP SinkPin::EndOfStream() {
    // An end of stream that arrives during a flush belongs to data being thrown away, so it must
    // not complete the graph.
    if (Flushing()) return S_OK;
    return sink_.NotifyEvent(EC_COMPLETE, S_OK, 0);
}

} // namespace

// The filter keeps a reference to run and writes to it while streaming, so run has to outlive the
// filter.
ComPtr<IBaseFilter> CreateChangeSink(ChangeSinkMode mode, GraphRun& run) {
    ComPtr<IBaseFilter> filter;
    filter.Attach(new ChangeSink(mode, run));
    return filter;
}

} // namespace velm_test
