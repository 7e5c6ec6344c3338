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
// seeking sample-exactly. The file may be an MPEG audio file or a program
// or transport stream, whose audio streams IAMStreamSelect offers. Where the
// format changes in an MPEG audio file (files of other rates joined), a
// fresh library stream takes over, as in zavdecode, so that each part comes
// out as it decodes alone.
//
// Output: a change of rate or channels mid-stream goes to downstream on the
// next sample, or as a new connection type (FollowFormatChange).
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
#include "filters/mpeg_audio/offered_streams.h"
#include "filters/mpeg_audio/pcm_format.h"
#include "filters/mpeg_audio/pull_seeking.h"
#include "filters/mpeg_audio/push_source.h"
#include "tools/host/container.h"
#include "tools/host/file_source.h"
#include "tools/host/frame_watch.h"
#include "tools/host/gapless.h"
#include "tools/host/library_loader.h"
#include "tools/host/library_stream.h"

#include <ocidl.h>
#include <strmif.h>

#include <memory>
#include <optional>
#include <vector>

namespace velm {

HRESULT CreateMpegAudioDecoder(REFCLSID clsid, REFIID iid, void** object);

class MpegAudioDecoder
    : public ComObject<BaseFilter, ISpecifyPropertyPages, IAMStreamSelect, IDecoderStatus> {
  public:
    MpegAudioDecoder();

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pages) override;
    // IAMStreamSelect: the audio streams the input carries, one decoded.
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
    void CompleteOutput();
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

    // The library build the settings choose, loaded once.
    const zavhost::ZavApi* LoadLibraryBuild(std::string* error);
    // Push mode: a stream over the bytes pushed.
    bool CreateStream(const AudioSource* source);
    void DestroyStream();
    // One zavGetNextAudioFrame with the bookkeeping of status and damage;
    // in pull mode, the frame's header where the frame watch saw it.
    int32_t DecodeFrame(AudioFrame** frame, std::optional<zavhost::AcceptedHeader>* header);
    void NoteStreamInfo();

    // Push mode.
    HRESULT DecodePushed(bool draining);
    void ResetPushed();
    // Pull mode.
    void ConfigurePulled(); // for the stream the source serves
    // A library stream over the file from its first frame, the chosen
    // stream of a multiplex selected, with the frame watch on it; false
    // (the stream before kept) if it cannot be made.
    bool StartPulledStream();
    // After a block whose frame ends at frameEnd: a fresh stream takes over
    // where the format changes. False if it cannot be made.
    bool TakeUpNewFormat(uint64_t frameEnd);
    // The stream decoded from here on, with the frame watch on it.
    void UsePulledStream(std::unique_ptr<zavhost::LibraryStream> stream);
    HRESULT SwitchPulled(size_t index);
    static DWORD WINAPI WorkerMain(void* self);
    void StreamPulled();
    void StartWorker();
    void StopWorker();
    HRESULT RepositionPulled(uint64_t start, uint64_t stop);
    // Places the stream and the timeline so that output sample `sample` is
    // the next one delivered.
    void SeekPulled(uint64_t sample);
    // The information frame of a block, if it is one; *samplesPerFrame:
    // those of the part it begins.
    std::optional<zavhost::InfoFrame>
    InformationFrameOf(const std::optional<zavhost::AcceptedHeader>& header, bool firstBlock,
                       int* samplesPerFrame);
    uint64_t PulledLength();

    // Output: gapless audio from either mode, in the format it comes in.
    HRESULT DeliverPcm(const int16_t* samples, uint64_t frames, int channels, int rate);
    HRESULT DeliverChunk(const int16_t* samples, uint64_t frames);
    // The blocks' format changed mid-stream: downstream takes the new one on
    // the next sample, or on its connection again, or (for the channels
    // only) keeps the old one, into which the blocks are then converted.
    HRESULT FollowFormatChange(const PcmFormat& format);
    void SetDeliveredFormat(const PcmFormat& format);
    void BeginSegment(REFERENCE_TIME timeBase);

    DecoderInputPin input_;
    DecoderOutputPin output_;

    DecoderSettings settings_;
    std::unique_ptr<zavhost::Library> libraries_[2];
    const zavhost::ZavApi* api_ = nullptr;
    std::unique_ptr<zavhost::LibraryStream> stream_;
    std::unique_ptr<zavhost::FrameWatch> watch_; // pull mode: where each frame begins

    bool pull_ = false;
    PcmFormat inputFormat_;              // what the input's type or first header says
    std::vector<OfferedStream> offered_; // under the filter lock
    size_t enabled_ = 0;                 // the one decoded

    // Push mode, under streamLock_.
    CriticalSection streamLock_;
    PushSource pushSource_;
    bool pushTimePending_ = true;
    bool endOfStream_ = false;

    // Pull mode: the file, its container and the library's source over its
    // chosen stream.
    std::unique_ptr<AsyncByteStream> bytes_;
    std::unique_ptr<zavhost::Container> container_;
    std::unique_ptr<zavhost::FileSource> fileSource_;
    PullSeeking seeking_;
    HANDLE worker_ = nullptr;
    volatile LONG abort_ = 0;
    std::unique_ptr<zavhost::GaplessTimeline> timeline_;
    std::optional<zavhost::InfoFrame> firstInfo_; // when trimming
    bool seeked_ = false;
    uint64_t windowBegin_ = 0;        // output samples before this are dropped
    uint64_t windowEnd_ = UINT64_MAX; // and from this one on
    bool windowDone_ = false;
    std::optional<uint64_t> expectedFrame_; // where the next frame should start
    bool deliverFailed_ = false;            // downstream stopped taking samples
    bool takenUp_ = false;                  // where the format changes: a seek needs a fresh stream
    bool partAtChange_ = false;             // the next block begins the part taken up

    // Output, on the streaming thread. What downstream takes lasts from one
    // run to the next: the connection's format, then each change it took.
    PcmFormat deliveredFormat_;
    std::optional<MediaType> pendingType_; // for the next sample delivered
    PcmFormat streamFormat_;               // of the blocks, after the channel setting
    bool extensible_ = false;
    REFERENCE_TIME timeBase_ = 0;
    uint64_t samplesSinceBase_ = 0;
    uint64_t mediaPosition_ = 0; // the output position of the next sample
    bool discontinuity_ = true;
    std::vector<int16_t> converted_;
    std::vector<int16_t> kept_; // in the channels downstream kept

    CriticalSection statusLock_;
    DecoderStatus status_;
};

} // namespace velm
