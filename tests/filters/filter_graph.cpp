// SPDX-License-Identifier: BSD-2-Clause
#include "tests/filters/filter_graph.h"

#include <qedit.h>

#include <cstring>

namespace velm_test {
namespace {

// Not in mingw-w64's headers.
const CLSID kSampleGrabber = {
    0xC1F400A0, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
const CLSID kNullRenderer = {
    0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};

// On failure the outputs stay untouched, and SampleCB relies on that: its rate and channel count
// then keep their earlier values. The size check has to come before the cast, since the fields are
// read straight from the block.
bool ReadWave(const AM_MEDIA_TYPE& type, int* rate, int* channels) {
    if (!IsEqualGUID(type.formattype, FORMAT_WaveFormatEx) || type.pbFormat == nullptr ||
        type.cbFormat < sizeof(WAVEFORMATEX))
        return false;
    const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat);
    *rate = int(wave->nSamplesPerSec);
    *channels = wave->nChannels;
    return true;
}

// Frees a type that was handed over as a whole, as IMediaSample::GetMediaType does: first what it
// points to, then the structure itself. A structure on the stack must not come here.
void FreeType(AM_MEDIA_TYPE* type) {
    if (type == nullptr) return;
    if (type->pbFormat != nullptr) CoTaskMemFree(type->pbFormat);
    if (type->pUnk != nullptr) type->pUnk->Release();
    CoTaskMemFree(type);
}

// The grabber's callback: keeps every sample. It lives on the stack of
// RunGraph, which outlives the graph's use of it.
class Grabber : public ISampleGrabberCB {
  public:
    explicit Grabber(GraphRun& run) : run_(run) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ISampleGrabberCB)) {
            *object = static_cast<ISampleGrabberCB*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Constant counts, because the object's lifetime is that of a local variable: callers may take
    // and drop references, and Release deletes nothing.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP SampleCB(double, IMediaSample* sample) override {
        GrabbedSample grabbed;
        // SUCCEEDED also admits the success code for a sample that has a start time but no stop
        // time.
        grabbed.hasTime = SUCCEEDED(sample->GetTime(&grabbed.start, &grabbed.stop));
        grabbed.hasMediaTime =
            sample->GetMediaTime(&grabbed.mediaStart, &grabbed.mediaStop) == S_OK;
        grabbed.discontinuity = sample->IsDiscontinuity() == S_OK;
        AM_MEDIA_TYPE* type = nullptr;
        // A sample carries a type only when the format changes; otherwise the call gives S_FALSE.
        // The rate and channel count are therefore kept between calls, and a sample without a type
        // is recorded with the latest ones.
        if (sample->GetMediaType(&type) == S_OK && type != nullptr) {
            grabbed.newType = true;
            ReadWave(*type, &rate_, &channels_);
            FreeType(type);
        }
        grabbed.rate = rate_;
        grabbed.channels = channels_;
        BYTE* data = nullptr;
        const LONG length = sample->GetActualDataLength();
        if (SUCCEEDED(sample->GetPointer(&data)) && data != nullptr && length > 0) {
            const size_t before = run_.pcm.size();
            // Whole 16-bit values are appended to what earlier samples left. A length of 4609
            // bytes adds 2304 values and copies 4608 bytes, while grabbed.bytes still says 4609.
            run_.pcm.resize(before + size_t(length) / 2);
            std::memcpy(run_.pcm.data() + before, data, size_t(length) / 2 * 2);
            grabbed.bytes = size_t(length);
        }
        // Samples without data are recorded too, so their times and flags are not lost.
        run_.samples.push_back(grabbed);
        return S_OK;
    }
    // Not used, since RunGraph asks for SampleCB when it sets the callback.
    STDMETHODIMP BufferCB(double, BYTE*, LONG) override { return E_NOTIMPL; }
    // Supplies the format of the connection before streaming starts, as the first samples need not
    // carry a type.
    void SetFormat(int rate, int channels) {
        rate_ = rate;
        channels_ = channels;
    }

  private:
    GraphRun& run_;
    int rate_ = 0, channels_ = 0;
};

// ConnectDirect inserts no other filters, so the graph holds just what RunGraph adds; the null
// type leaves the pins to agree on one. A missing pin is reported as E_NOINTERFACE.
HRESULT Connect(IGraphBuilder* graph, IBaseFilter* from, IBaseFilter* to, int outIndex = 0) {
    ComPtr<IPin> out = FindPin(from, PINDIR_OUTPUT, outIndex);
    ComPtr<IPin> in = FindPin(to, PINDIR_INPUT);
    if (!out || !in) return E_NOINTERFACE;
    return graph->ConnectDirect(out.Get(), in.Get(), nullptr);
}

} // namespace

// Widens char by char without decoding, so the text is expected to be ASCII.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// Wine shows the Unix root as drive Z:, so "/tmp/a.mp1" becomes "Z:\tmp\a.mp1". A relative path
// only has its slashes turned.
std::string WindowsPath(const std::string& path) {
    std::string windows = path;
    if (!windows.empty() && windows[0] == '/') windows = "Z:" + windows;
    for (char& c : windows)
        if (c == '/') c = '\\';
    return windows;
}

ComPtr<IPin> FindPin(IBaseFilter* filter, PIN_DIRECTION direction, int index) {
    ComPtr<IEnumPins> pins;
    if (FAILED(filter->EnumPins(pins.ReleaseAndGetAddressOf()))) return {};
    ComPtr<IPin> pin;
    while (pins->Next(1, pin.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
        PIN_DIRECTION its;
        // The index counts down only on pins of the wanted direction, because && stops earlier for
        // the others. With pins in, out, out and index 1, the first output lowers it to 0 and the
        // second is returned.
        if (SUCCEEDED(pin->QueryDirection(&its)) && its == direction && index-- == 0) return pin;
    }
    return {};
}

// Gets the filter from the module's own class factory, so the decoder need not be registered. The
// module stays loaded, as the filter's code lives in it.
HRESULT CreateDecoder(const std::string& modulePath, IBaseFilter** filter) {
    HMODULE module = LoadLibraryA(WindowsPath(modulePath).c_str());
    if (module == nullptr) return HRESULT_FROM_WIN32(GetLastError());
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    if (get == nullptr) return E_NOINTERFACE;
    // {6E5A4C1B-9F2D-4D83-A7B1-2C9E0F4D5B61}
    const CLSID decoder = {
        0x6E5A4C1B, 0x9F2D, 0x4D83, {0xA7, 0xB1, 0x2C, 0x9E, 0x0F, 0x4D, 0x5B, 0x61}};
    ComPtr<IClassFactory> factory;
    HRESULT result = get(decoder, IID_IClassFactory, factory.ReleaseAndGetVoidAddressOf());
    if (FAILED(result)) return result;
    return factory->CreateInstance(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(filter));
}

// Builds source, optional splitter, decoder, grabber and null renderer, runs the file through them
// and returns what the grabber recorded. The grabber is declared before the graph's pointers, so
// it is destroyed after them. The decoder remains the caller's.
GraphRun RunGraph(IBaseFilter* decoder, const std::string& file, const GraphOptions& options) {
    GraphRun run;
    Grabber grabber(run);
    auto fail = [&](const char* what, HRESULT result) {
        char text[160];
        snprintf(text, sizeof text, "%s: 0x%08lx", what, static_cast<unsigned long>(result));
        run.failure = text;
        // Keeps built a failure code even if the result passed in was a success. Failures in
        // seeking or running also come through here and replace the S_OK set once the graph stood.
        run.built = FAILED(result) ? result : E_FAIL;
        return run;
    };
    ComPtr<IGraphBuilder> graph;
    HRESULT result = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IGraphBuilder, graph.ReleaseAndGetVoidAddressOf());
    if (FAILED(result)) return fail("filter graph", result);
    ComPtr<IBaseFilter> source, splitter, grab, renderer;
    result = CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              source.ReleaseAndGetVoidAddressOf());
    if (FAILED(result)) return fail("file source", result);
    graph->AddFilter(source.Get(), L"source");
    ComPtr<IFileSourceFilter> load;
    source->QueryInterface(IID_IFileSourceFilter, load.ReleaseAndGetVoidAddressOf());
    result = load->Load(Wide(WindowsPath(file)).c_str(), nullptr);
    if (FAILED(result)) return fail("loading the file", result);
    IBaseFilter* upstream = source.Get();
    // On the push route the splitter reads the file and delivers samples to the decoder. Otherwise
    // the decoder is connected to the file source itself and has to pull its data.
    if (options.route == Route::kPush) {
        result = CoCreateInstance(CLSID_MPEG1Splitter, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IBaseFilter, splitter.ReleaseAndGetVoidAddressOf());
        if (FAILED(result)) return fail("MPEG-1 splitter", result);
        graph->AddFilter(splitter.Get(), L"splitter");
        result = Connect(graph.Get(), source.Get(), splitter.Get());
        if (FAILED(result)) return fail("source to splitter", result);
        upstream = splitter.Get();
    }
    graph->AddFilter(decoder, L"decoder");
    result = Connect(graph.Get(), upstream, decoder);
    if (FAILED(result)) return fail("to the decoder", result);

    result = CoCreateInstance(kSampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              grab.ReleaseAndGetVoidAddressOf());
    if (FAILED(result)) return fail("sample grabber", result);
    ComPtr<ISampleGrabber> control;
    grab->QueryInterface(IID_ISampleGrabber, control.ReleaseAndGetVoidAddressOf());
    // Major type and subtype alone restrict the grabber to PCM of any rate and channel count. This
    // must be set before the decoder is connected to it.
    AM_MEDIA_TYPE pcm = {};
    pcm.majortype = MEDIATYPE_Audio;
    pcm.subtype = MEDIASUBTYPE_PCM;
    control->SetMediaType(&pcm);
    control->SetBufferSamples(FALSE);
    // One-shot mode would stop the graph after the first sample.
    control->SetOneShot(FALSE);
    // The 0 selects SampleCB, which gets the sample object with its times and type; 1 would select
    // BufferCB.
    control->SetCallback(&grabber, 0);
    graph->AddFilter(grab.Get(), L"grabber");
    result = Connect(graph.Get(), decoder, grab.Get());
    if (FAILED(result)) return fail("decoder to grabber", result);
    AM_MEDIA_TYPE connected = {};
    if (SUCCEEDED(control->GetConnectedMediaType(&connected))) {
        ReadWave(connected, &run.rate, &run.channels);
        grabber.SetFormat(run.rate, run.channels);
        // The structure itself is on the stack, so only what it points to is released, and
        // FreeType cannot be used.
        if (connected.pbFormat != nullptr) CoTaskMemFree(connected.pbFormat);
        if (connected.pUnk != nullptr) connected.pUnk->Release();
    }
    result = CoCreateInstance(kNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              renderer.ReleaseAndGetVoidAddressOf());
    if (FAILED(result)) return fail("null renderer", result);
    graph->AddFilter(renderer.Get(), L"renderer");
    result = Connect(graph.Get(), grab.Get(), renderer.Get());
    if (FAILED(result)) return fail("grabber to renderer", result);
    run.built = S_OK;

    // As fast as the decoder goes: no clock.
    ComPtr<IMediaFilter> timing;
    graph->QueryInterface(IID_IMediaFilter, timing.ReleaseAndGetVoidAddressOf());
    timing->SetSyncSource(nullptr);
    // Seeking comes before Run, so streaming starts at the requested position and nothing from the
    // file's beginning gets recorded first.
    if (options.seekTo) {
        ComPtr<IMediaSeeking> seeking;
        graph->QueryInterface(IID_IMediaSeeking, seeking.ReleaseAndGetVoidAddressOf());
        LONGLONG position = *options.seekTo;
        result = seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr,
                                       AM_SEEKING_NoPositioning);
        if (FAILED(result)) return fail("seeking", result);
    }
    ComPtr<IMediaControl> media;
    ComPtr<IMediaEvent> events;
    graph->QueryInterface(IID_IMediaControl, media.ReleaseAndGetVoidAddressOf());
    graph->QueryInterface(IID_IMediaEvent, events.ReleaseAndGetVoidAddressOf());
    result = media->Run();
    if (FAILED(result)) return fail("running", result);
    // S_OK only means that the graph finished; the event code tells a normal end from an abort by
    // error. A timeout gives a failure code instead.
    run.completed = events->WaitForCompletion(LONG(options.timeoutMs), &run.event);
    // Stopping ends the streaming, so no callback is still adding to run when it is returned.
    media->Stop();
    // Here built stays S_OK: the graph stood and started, and only completed and the failure text
    // report the problem.
    if (run.completed != S_OK) {
        char text[96];
        snprintf(text, sizeof text, "no completion: 0x%08lx, event %ld",
                 static_cast<unsigned long>(run.completed), run.event);
        run.failure = text;
    }
    // The graph lets go of the decoder and the grabber's callback here.
    control->SetCallback(nullptr, 0);
    // Removing the decoder disconnects its pins, so the caller gets it back free of this graph.
    graph->RemoveFilter(decoder);
    return run;
}

} // namespace velm_test
