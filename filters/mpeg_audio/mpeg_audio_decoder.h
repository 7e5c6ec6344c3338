// SPDX-License-Identifier: BSD-2-Clause
// The package's MPEG audio decoder filter: MPEG audio in, 16-bit PCM out,
// decoded by a build of the library loaded from the filter's own folder.
//
// Push mode (from a splitter): the samples' bytes go to the library on the
// upstream thread, inside Receive; time stamps come from the incoming
// samples after each discontinuity, and from the sample count in between.
// Pull mode (from a file source): the filter reads the file itself, on a
// worker thread of its own, trims the encoder delay and padding that an
// information frame gives (as zavdecode does), and answers IMediaSeeking,
// seeking sample-exactly.
//
// Threads: one library stream per connected input, used by one thread at a
// time: the upstream thread under the stream lock (push), or the worker
// (pull), which state changes and seeks stop before they touch the stream.
// The property page reads the status under its own lock.
#pragma once

#include "filters/base/base_filter.h"
#include "filters/base/com_object.h"
#include "filters/mpeg_audio/async_byte_stream.h"
#include "filters/mpeg_audio/decoder_pins.h"
#include "filters/mpeg_audio/decoder_settings.h"
#include "filters/mpeg_audio/decoder_status.h"
#include "filters/mpeg_audio/pcm_format.h"
#include "filters/mpeg_audio/pull_seeking.h"
#include "filters/mpeg_audio/pull_source.h"
#include "filters/mpeg_audio/push_source.h"
#include "tools/host/gapless.h"
#include "tools/host/library_loader.h"
#include "tools/host/library_stream.h"

#include <ocidl.h>
#include <strmif.h>

#include <memory>
#include <optional>
#include <vector>

namespace velm {

HRESULT CreateMpegAudioDecoder(REFIID iid, void** object);

class MpegAudioDecoder
    : public ComObject<BaseFilter, ISpecifyPropertyPages, IAMStreamSelect, IDecoderStatus> {
  public:
    MpegAudioDecoder();

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pages) override;
    // IAMStreamSelect: the audio stream the input carries.
    STDMETHODIMP Count(DWORD* streams) override;
    STDMETHODIMP Info(LONG index, AM_MEDIA_TYPE** type, DWORD* flags, LCID* language, DWORD* group,
                      WCHAR** name, IUnknown** object, IUnknown** inner) override;
    STDMETHODIMP Enable(LONG index, DWORD flags) override;
    // IDecoderStatus
    STDMETHODIMP GetStatus(DecoderStatus* status) override;

    int PinCount() override { return 2; }
    BasePin* PinAt(int index) override;

    // For the pins.
    HRESULT CheckInputType(const AM_MEDIA_TYPE& type);
    std::vector<MediaType> InputTypes();
    HRESULT CompleteInput(IPin* peer, const AM_MEDIA_TYPE& type);
    void BreakInput();
    HRESULT CheckOutputType(const AM_MEDIA_TYPE& type);
    std::vector<MediaType> OutputTypes();
    ComPtr<IMediaSeeking> UpstreamSeeking();
    PullSeeking* OwnSeeking();

    HRESULT ReceivePushed(IMediaSample* sample);
    HRESULT PushedEndOfStream();
    HRESULT PushedBeginFlush();
    HRESULT PushedEndFlush();
    HRESULT PushedNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

  protected:
    HRESULT OnStop() override;
    HRESULT OnPause(FILTER_STATE from) override;
    HRESULT OnRun(REFERENCE_TIME start) override;

  private:
    ~MpegAudioDecoder() override;
    void* FindInterface(REFIID iid) override;
    const CLSID& ClassId() const override;
    static int32_t ZAV_CALL OnNotification(AudioNotification* notification);

    // The library build the settings choose, loaded once.
    const zavdecode::ZavApi* LoadLibraryBuild(std::string* error);
    bool CreateStream(const AudioSource* source);
    void DestroyStream();
    // One zavGetNextAudioFrame with the bookkeeping of status and damage;
    // the header's offset in pull mode.
    int32_t DecodeFrame(AudioFrame** frame, std::optional<uint64_t>* headerOffset);
    void NoteStreamInfo();

    // Push mode.
    HRESULT DecodePushed(bool draining);
    void ResetPushed();
    // Pull mode.
    static DWORD WINAPI WorkerMain(void* self);
    void StreamPulled();
    void StartWorker();
    void StopWorker();
    HRESULT RepositionPulled(uint64_t start, uint64_t stop);
    // Places the stream and the timeline so that output sample `sample` is
    // the next one delivered.
    void SeekPulled(uint64_t sample);
    std::optional<zavdecode::InfoFrame> InformationFrameAt(std::optional<uint64_t> offset,
                                                           bool firstBlock);
    uint64_t PulledLength();

    // Output: gapless audio from either mode, in the format it comes in.
    HRESULT DeliverPcm(const int16_t* samples, uint64_t frames, int channels, int rate);
    HRESULT DeliverChunk(const int16_t* samples, uint64_t frames, const PcmFormat& format);
    void BeginSegment(REFERENCE_TIME timeBase);

    DecoderInputPin input_;
    DecoderOutputPin output_;

    DecoderSettings settings_;
    std::unique_ptr<zavdecode::Library> libraries_[2];
    const zavdecode::ZavApi* api_ = nullptr;
    std::unique_ptr<zavdecode::LibraryStream> stream_;
    int notifySlot_ = -1;

    bool pull_ = false;
    PcmFormat inputFormat_; // what the input's type or first header says

    // Push mode, under streamLock_.
    CriticalSection streamLock_;
    PushSource pushSource_;
    bool pushTimePending_ = true;
    bool endOfStream_ = false;

    // Pull mode.
    std::unique_ptr<AsyncByteStream> bytes_;
    std::unique_ptr<PullSource> pullSource_;
    PullSeeking seeking_;
    HANDLE worker_ = nullptr;
    volatile LONG abort_ = 0;
    std::unique_ptr<zavdecode::GaplessTimeline> timeline_;
    std::optional<zavdecode::InfoFrame> firstInfo_; // when trimming
    bool seeked_ = false;
    uint64_t windowBegin_ = 0;        // output samples before this are dropped
    uint64_t windowEnd_ = UINT64_MAX; // and from this one on
    bool windowDone_ = false;
    std::optional<uint64_t> expectedFrame_; // where the next frame should start
    std::optional<uint64_t> lastHeader_;    // where the last accepted header began
    int blockRate_ = 0;                     // of the block the timeline passes on
    bool deliverFailed_ = false;            // downstream stopped taking samples

    // Output, on the streaming thread.
    PcmFormat outputFormat_; // of the connection, or of the last change
    bool extensible_ = false;
    REFERENCE_TIME timeBase_ = 0;
    uint64_t samplesSinceBase_ = 0;
    uint64_t mediaPosition_ = 0; // the output position of the next sample
    bool discontinuity_ = true;
    std::vector<int16_t> converted_;

    CriticalSection statusLock_;
    DecoderStatus status_;
};

} // namespace velm
