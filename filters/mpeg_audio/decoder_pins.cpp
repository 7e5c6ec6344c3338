// SPDX-License-Identifier: BSD-2-Clause
#include "filters/mpeg_audio/decoder_pins.h"

#include "filters/mpeg_audio/mpeg_audio_decoder.h"
#include "filters/mpeg_audio/pcm_format.h"

#include <vfwmsgs.h>

namespace velm {

// Joins the decoder filter to its two pins, which hold no decoding logic themselves. Type checks,
// proposed types, connection and pushed data on the input pin are handed to the decoder, with the
// pin's flushing flag deciding whether samples and end of stream get that far. The output pin
// takes its types from the decoder too, and passes each seeking call to whichever object the
// decoder names at that moment.
DecoderInputPin::DecoderInputPin(MpegAudioDecoder& decoder)
    : InputPin(decoder, L"In"), decoder_(decoder) {}

HRESULT DecoderInputPin::CheckMediaType(const AM_MEDIA_TYPE& type) {
    return decoder_.CheckInputType(type);
}

std::vector<MediaType> DecoderInputPin::ProposedTypes() {
    return decoder_.InputTypes();
}

HRESULT DecoderInputPin::CompleteConnect(IPin* peer) {
    // The decoder gets the peer as well as the agreed type, since the peer is where it can find an
    // IAsyncReader to pull from.
    return decoder_.CompleteInput(peer, ConnectedType().Get());
}

void DecoderInputPin::BreakConnect() {
    // The decoder lets go of the input first, while the base class still has its connection state.
    decoder_.BreakInput();
    InputPin::BreakConnect();
}

STDMETHODIMP DecoderInputPin::Receive(IMediaSample* sample) {
    if (sample == nullptr) return E_POINTER;
    // S_FALSE tells the upstream filter to stop sending; the sample is dropped without being an
    // error.
    if (Flushing()) return S_FALSE;
    return decoder_.ReceivePushed(sample);
}

STDMETHODIMP DecoderInputPin::EndOfStream() {
    // An end of stream that arrives during a flush belongs to the data being thrown away, so it is
    // swallowed and reported as handled.
    if (Flushing()) return S_OK;
    return decoder_.PushedEndOfStream();
}

STDMETHODIMP DecoderInputPin::BeginFlush() {
    // The flag goes up before the decoder flushes, so that samples arriving meanwhile are turned
    // away instead of refilling what is being emptied.
    SetFlushing(true);
    return decoder_.PushedBeginFlush();
}

STDMETHODIMP DecoderInputPin::EndFlush() {
    // The reverse order of BeginFlush: the decoder finishes its flush before samples are let in
    // again. The flag is cleared even when the decoder reports a failure, which is still returned.
    const HRESULT result = decoder_.PushedEndFlush();
    SetFlushing(false);
    return result;
}

STDMETHODIMP DecoderInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    return decoder_.PushedNewSegment(start, stop, rate);
}

DecoderOutputPin::DecoderOutputPin(MpegAudioDecoder& decoder)
    : OutputPin(decoder, L"Out"), decoder_(decoder) {}

void* DecoderOutputPin::FindInterface(REFIID iid) {
    // The cast matters: IMediaSeeking is a second base at an address of its own, and a plain this
    // turned into void* would point at the wrong function table. For other interfaces null is
    // returned.
    if (IsEqualIID(iid, IID_IMediaSeeking)) return static_cast<IMediaSeeking*>(this);
    return nullptr;
}

HRESULT DecoderOutputPin::CheckMediaType(const AM_MEDIA_TYPE& type) {
    return decoder_.CheckOutputType(type);
}

std::vector<MediaType> DecoderOutputPin::ProposedTypes() {
    return decoder_.OutputTypes();
}

// These are minimums for OutputPin::CompleteConnect, which raises them to the receiver's figures:
// a receiver asking for 2 buffers still gets 4 requested. The size has to hold the largest block
// the decoder delivers in one sample.
void DecoderOutputPin::BufferNeeds(LONG* buffers, LONG* size) {
    *buffers = 4;
    *size = kLargestBlockBytes;
}

// Seeking: upstream's in push mode (the splitter knows the file), the
// filter's own in pull mode, nothing before the input is connected.
#define VELM_SEEKING_CALL(call)                                                                    \
    do {                                                                                           \
        ComPtr<IMediaSeeking> upstream = decoder_.UpstreamSeeking();                               \
        if (upstream) return upstream->call;                                                       \
        PullSeeking* own = decoder_.OwnSeeking();                                                  \
        return own != nullptr ? own->call : E_NOTIMPL;                                             \
    } while (0)

STDMETHODIMP DecoderOutputPin::GetCapabilities(DWORD* capabilities) {
    // The macro returns on each of its paths, so a statement after it would not run. It looks up
    // the target anew for each call and holds a reference to upstream's interface until the call
    // is over.
    VELM_SEEKING_CALL(GetCapabilities(capabilities));
}
STDMETHODIMP DecoderOutputPin::CheckCapabilities(DWORD* capabilities) {
    VELM_SEEKING_CALL(CheckCapabilities(capabilities));
}
STDMETHODIMP DecoderOutputPin::IsFormatSupported(const GUID* format) {
    VELM_SEEKING_CALL(IsFormatSupported(format));
}
STDMETHODIMP DecoderOutputPin::QueryPreferredFormat(GUID* format) {
    VELM_SEEKING_CALL(QueryPreferredFormat(format));
}
STDMETHODIMP DecoderOutputPin::GetTimeFormat(GUID* format) {
    VELM_SEEKING_CALL(GetTimeFormat(format));
}
STDMETHODIMP DecoderOutputPin::IsUsingTimeFormat(const GUID* format) {
    VELM_SEEKING_CALL(IsUsingTimeFormat(format));
}
STDMETHODIMP DecoderOutputPin::SetTimeFormat(const GUID* format) {
    VELM_SEEKING_CALL(SetTimeFormat(format));
}
STDMETHODIMP DecoderOutputPin::GetDuration(LONGLONG* duration) {
    VELM_SEEKING_CALL(GetDuration(duration));
}
STDMETHODIMP DecoderOutputPin::GetStopPosition(LONGLONG* stop) {
    VELM_SEEKING_CALL(GetStopPosition(stop));
}
STDMETHODIMP DecoderOutputPin::GetCurrentPosition(LONGLONG* current) {
    VELM_SEEKING_CALL(GetCurrentPosition(current));
}
STDMETHODIMP DecoderOutputPin::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat,
                                                 LONGLONG source, const GUID* sourceFormat) {
    VELM_SEEKING_CALL(ConvertTimeFormat(target, targetFormat, source, sourceFormat));
}
STDMETHODIMP DecoderOutputPin::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                                            DWORD stopFlags) {
    // Both pointers go through as they are, so any position written back comes from the object
    // that answered; the pin keeps none itself.
    VELM_SEEKING_CALL(SetPositions(current, currentFlags, stop, stopFlags));
}
STDMETHODIMP DecoderOutputPin::GetPositions(LONGLONG* current, LONGLONG* stop) {
    VELM_SEEKING_CALL(GetPositions(current, stop));
}
STDMETHODIMP DecoderOutputPin::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
    VELM_SEEKING_CALL(GetAvailable(earliest, latest));
}
STDMETHODIMP DecoderOutputPin::SetRate(double rate) {
    VELM_SEEKING_CALL(SetRate(rate));
}
STDMETHODIMP DecoderOutputPin::GetRate(double* rate) {
    VELM_SEEKING_CALL(GetRate(rate));
}
STDMETHODIMP DecoderOutputPin::GetPreroll(LONGLONG* preroll) {
    VELM_SEEKING_CALL(GetPreroll(preroll));
}

} // namespace velm
