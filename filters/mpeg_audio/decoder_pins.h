// SPDX-License-Identifier: BSD-2-Clause
// The decoder's two pins. The input pin takes MPEG audio, pushed by a
// splitter through IMemInputPin or pulled from a file source through the
// peer's IAsyncReader; the output pin delivers PCM and answers
// IMediaSeeking (upstream's in push mode, the filter's own in pull mode).
#pragma once

#include "filters/base/input_pin.h"
#include "filters/base/output_pin.h"

namespace velm {

// Declares the two pins of the decoder filter as thin adapters between the DirectShow interfaces
// and MpegAudioDecoder. The input pin overrides the stream calls that push data in, and the output
// pin adds IMediaSeeking to what OutputPin delivers. Both refer back to the decoder, so a forward
// declaration is enough here.
class MpegAudioDecoder;

class DecoderInputPin : public InputPin {
  public:
    explicit DecoderInputPin(MpegAudioDecoder& decoder);

    // Receive and EndOfStream are held back while the pin is flushing; NewSegment is passed on
    // regardless.
    STDMETHODIMP Receive(IMediaSample* sample) override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;
    STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override;
    std::vector<MediaType> ProposedTypes() override;

  protected:
    HRESULT CompleteConnect(IPin* peer) override;
    void BreakConnect() override;

  private:
    // A plain reference without a count of its own: the decoder must outlive the pin.
    MpegAudioDecoder& decoder_;
};

// Both bases bring in IUnknown, so this class has to settle which implementation answers for the
// two of them.
class DecoderOutputPin : public OutputPin, public IMediaSeeking {
  public:
    explicit DecoderOutputPin(MpegAudioDecoder& decoder);

    // Sends the call to BasePin whether it came in through the pin or through IMediaSeeking, so
    // both faces give the same identity and share one reference count.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        return BasePin::QueryInterface(iid, object);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return BasePin::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return BasePin::Release(); }

    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override;
    std::vector<MediaType> ProposedTypes() override;

    // From here to GetPreroll the whole of IMediaSeeking is implemented by forwarding; with
    // neither an upstream nor an own seeking object the calls return E_NOTIMPL.
    STDMETHODIMP GetCapabilities(DWORD* capabilities) override;
    STDMETHODIMP CheckCapabilities(DWORD* capabilities) override;
    STDMETHODIMP IsFormatSupported(const GUID* format) override;
    STDMETHODIMP QueryPreferredFormat(GUID* format) override;
    STDMETHODIMP GetTimeFormat(GUID* format) override;
    STDMETHODIMP IsUsingTimeFormat(const GUID* format) override;
    STDMETHODIMP SetTimeFormat(const GUID* format) override;
    STDMETHODIMP GetDuration(LONGLONG* duration) override;
    STDMETHODIMP GetStopPosition(LONGLONG* stop) override;
    STDMETHODIMP GetCurrentPosition(LONGLONG* current) override;
    STDMETHODIMP ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                   const GUID* sourceFormat) override;
    STDMETHODIMP SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                              DWORD stopFlags) override;
    STDMETHODIMP GetPositions(LONGLONG* current, LONGLONG* stop) override;
    STDMETHODIMP GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
    STDMETHODIMP SetRate(double rate) override;
    STDMETHODIMP GetRate(double* rate) override;
    STDMETHODIMP GetPreroll(LONGLONG* preroll) override;

  protected:
    // Adds IMediaSeeking to the pin's interfaces. The pointer is returned without a reference
    // being added here.
    void* FindInterface(REFIID iid) override;
    void BufferNeeds(LONG* buffers, LONG* size) override;

  private:
    MpegAudioDecoder& decoder_;
};

} // namespace velm
