// SPDX-License-Identifier: BSD-2-Clause
#include "filters/mpeg_audio/mpeg_audio_decoder.h"

#include "filters/base/server_module.h"
#include "filters/mpeg_audio/decoder_ids.h"
#include "filters/mpeg_audio/input_types.h"

#include <evcode.h>
#include <mmreg.h>
#include <uuids.h>
#include <vfwmsgs.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace velm {
namespace {

constexpr LONGLONG kUnitsPerSecond = 10000000;
// After this many refusals or faults in a row the stream is given up (as
// zavdecode does): the output ends there, and the graph completes.
constexpr int kMaxFailuresInARow = 1000;

// Frames decoded before the wanted start after a seek, so that the bit
// reservoir, the overlap of the hybrid filterbank and the synthesis history
// are what they would be in a decode from the start (zavdecode's --start).
int WarmUpFrames(int layer) {
    return layer == 3 ? 8 : layer == 2 ? 2 : 3;
}

// The library's user data is a 32-bit number: the filter's slot here.
std::mutex g_slotsMutex;
std::vector<MpegAudioDecoder*> g_slots;

int TakeSlot(MpegAudioDecoder* decoder) {
    std::lock_guard<std::mutex> lock(g_slotsMutex);
    for (size_t i = 0; i < g_slots.size(); ++i)
        if (g_slots[i] == nullptr) {
            g_slots[i] = decoder;
            return int(i);
        }
    g_slots.push_back(decoder);
    return int(g_slots.size() - 1);
}

void FreeSlot(int slot) {
    std::lock_guard<std::mutex> lock(g_slotsMutex);
    if (slot >= 0 && size_t(slot) < g_slots.size()) g_slots[size_t(slot)] = nullptr;
}

MpegAudioDecoder* DecoderInSlot(int32_t slot) {
    std::lock_guard<std::mutex> lock(g_slotsMutex);
    return slot >= 0 && size_t(slot) < g_slots.size() ? g_slots[size_t(slot)] : nullptr;
}

// A file is taken for MPEG audio only when it plainly is, whatever its
// source calls it (Wine's File Source names a WAV file MPEG-1 audio): no
// RIFF file (whose PCM can hold what looks like a pair of frame headers),
// the first frame near the start, and four frames in a row.
bool LooksLikeMpegAudio(zavdecode::ByteStream& bytes, zavdecode::AudioTrack& track) {
    uint8_t magic[4] = {};
    if (bytes.ReadAt(0, magic, 4) == 4 && std::memcmp(magic, "RIFF", 4) == 0) return false;
    if (track.FirstFrame() - track.LeadingTagBytes() > 4096) return false;
    zavdecode::FrameIndex& index = track.Index();
    const std::optional<uint64_t> fourth = index.FrameStart(3);
    return fourth && index.SkippedBytes() == 0;
}

} // namespace

HRESULT CreateMpegAudioDecoder(REFIID iid, void** object) {
    return HandOutNew(new MpegAudioDecoder(), iid, object);
}

MpegAudioDecoder::MpegAudioDecoder() : input_(*this), output_(*this) {
    settings_ = ReadDecoderSettings();
}

const CLSID& MpegAudioDecoder::ClassId() const {
    return kMpegAudioDecoderClsid;
}

MpegAudioDecoder::~MpegAudioDecoder() {
    StopWorker();
    DestroyStream();
}

void* MpegAudioDecoder::FindInterface(REFIID iid) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPersist) ||
        IsEqualIID(iid, IID_IMediaFilter) || IsEqualIID(iid, IID_IBaseFilter))
        return static_cast<IBaseFilter*>(this);
    if (IsEqualIID(iid, IID_ISpecifyPropertyPages))
        return static_cast<ISpecifyPropertyPages*>(this);
    if (IsEqualIID(iid, IID_IAMStreamSelect)) return static_cast<IAMStreamSelect*>(this);
    if (IsEqualIID(iid, kIidDecoderStatus)) return static_cast<IDecoderStatus*>(this);
    return nullptr;
}

BasePin* MpegAudioDecoder::PinAt(int index) {
    if (index == 0) return &input_;
    if (index == 1) return &output_;
    return nullptr;
}

// --- Property pages, stream selection, status

STDMETHODIMP MpegAudioDecoder::GetPages(CAUUID* pages) {
    if (pages == nullptr) return E_POINTER;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (pages->pElems == nullptr) {
        pages->cElems = 0;
        return E_OUTOFMEMORY;
    }
    pages->pElems[0] = kMpegAudioPageClsid;
    pages->cElems = 1;
    return S_OK;
}

STDMETHODIMP MpegAudioDecoder::Count(DWORD* streams) {
    if (streams == nullptr) return E_POINTER;
    *streams = input_.IsConnected() ? 1 : 0;
    return S_OK;
}

STDMETHODIMP MpegAudioDecoder::Info(LONG index, AM_MEDIA_TYPE** type, DWORD* flags, LCID* language,
                                    DWORD* group, WCHAR** name, IUnknown** object,
                                    IUnknown** inner) {
    Hold hold(FilterLock());
    if (!input_.IsConnected() || index != 0) return S_FALSE;
    if (type != nullptr) *type = CreateMediaTypeCopy(input_.ConnectedType().Get());
    if (flags != nullptr) *flags = AMSTREAMSELECTINFO_ENABLED;
    if (language != nullptr) *language = 0;
    if (group != nullptr) *group = 0;
    if (object != nullptr) *object = nullptr;
    if (inner != nullptr) *inner = nullptr;
    if (name != nullptr) {
        static const wchar_t kName[] = L"MPEG audio stream 0";
        *name = static_cast<WCHAR*>(CoTaskMemAlloc(sizeof kName));
        if (*name != nullptr) std::memcpy(*name, kName, sizeof kName);
    }
    return S_OK;
}

STDMETHODIMP MpegAudioDecoder::Enable(LONG index, DWORD flags) {
    if (!input_.IsConnected()) return VFW_E_NOT_CONNECTED;
    if (index != 0 || (flags & (AMSTREAMSELECTENABLE_ENABLE | AMSTREAMSELECTENABLE_ENABLEALL)) == 0)
        return E_INVALIDARG;
    return S_OK;
}

STDMETHODIMP MpegAudioDecoder::GetStatus(DecoderStatus* status) {
    if (status == nullptr) return E_POINTER;
    Hold hold(statusLock_);
    *status = status_;
    return S_OK;
}

void MpegAudioDecoder::NoteStreamInfo() {
    AudioStreamInfo info{};
    if (api_->zavGetAudioStreamInfo(stream_->Handle(), &info) != 0) return;
    Hold hold(statusLock_);
    status_.version = info.version;
    // The header's layer code counts down: 3 is Layer I.
    status_.layer = info.layerCode >= 1 && info.layerCode <= 3 ? 4 - info.layerCode : 0;
    status_.mode = info.mode;
    status_.sampleRate = info.sampleRate;
    status_.bitRate = info.bitRate;
}

// --- Types and connections

HRESULT MpegAudioDecoder::CheckInputType(const AM_MEDIA_TYPE& type) {
    return ClassifyInputType(type) == InputKind::kRefused ? VFW_E_TYPE_NOT_ACCEPTED : S_OK;
}

std::vector<MediaType> MpegAudioDecoder::InputTypes() {
    std::vector<MediaType> types;
    for (int i = 0; i < InputTypeCount(); ++i) {
        MediaType type;
        GUID major, sub;
        InputTypeAt(i, &major, &sub);
        type.SetTypes(major, sub);
        types.push_back(type);
    }
    return types;
}

HRESULT MpegAudioDecoder::CompleteInput(IPin* peer, const AM_MEDIA_TYPE& type) {
    settings_ = ReadDecoderSettings();
    const InputKind kind = ClassifyInputType(type);
    if (kind == InputKind::kPush) {
        pull_ = false;
        // The splitter's format block says the rate and channels (its other
        // fields may be 0); the first block corrects them if it differs.
        inputFormat_ = {44100, 2};
        if (type.pbFormat != nullptr && type.cbFormat >= sizeof(WAVEFORMATEX) - sizeof(WORD)) {
            const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat);
            if (wave->nSamplesPerSec > 0) inputFormat_.rate = int(wave->nSamplesPerSec);
            if (wave->nChannels == 1 || wave->nChannels == 2)
                inputFormat_.channels = wave->nChannels;
        }
        return S_OK;
    }
    ComPtr<IAsyncReader> reader;
    if (FAILED(peer->QueryInterface(IID_IAsyncReader, reader.ReleaseAndGetVoidAddressOf())))
        return VFW_E_TYPE_NOT_ACCEPTED;
    auto bytes = std::make_unique<AsyncByteStream>(reader.Get());
    std::string error;
    std::unique_ptr<PullSource> source = PullSource::Open(*bytes, &error);
    if (!source) return VFW_E_TYPE_NOT_ACCEPTED;
    if (!LooksLikeMpegAudio(*bytes, source->Track())) return VFW_E_TYPE_NOT_ACCEPTED;
    bytes_ = std::move(bytes);
    pullSource_ = std::move(source);
    pull_ = true;
    const zavdecode::MpegHeader& first = pullSource_->Track().FirstHeader();
    inputFormat_ = {first.sampleRate, first.channels};
    seeking_.Configure(first.sampleRate, PulledLength(), [this](uint64_t start, uint64_t stop) {
        return RepositionPulled(start, stop);
    });
    return S_OK;
}

void MpegAudioDecoder::BreakInput() {
    pullSource_.reset();
    bytes_.reset();
    pull_ = false;
    seeking_.Configure(0, 0, nullptr);
}

HRESULT MpegAudioDecoder::CheckOutputType(const AM_MEDIA_TYPE& type) {
    if (!input_.IsConnected()) return VFW_E_NOT_CONNECTED;
    PcmFormat format;
    if (!ReadPcmMediaType(type, &format)) return VFW_E_TYPE_NOT_ACCEPTED;
    const PcmFormat wanted{inputFormat_.rate,
                           OutputChannels(settings_.channels, inputFormat_.channels)};
    return format == wanted ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

std::vector<MediaType> MpegAudioDecoder::OutputTypes() {
    if (!input_.IsConnected()) return {};
    const PcmFormat format{inputFormat_.rate,
                           OutputChannels(settings_.channels, inputFormat_.channels)};
    return {PcmMediaType(format, false), PcmMediaType(format, true)};
}

ComPtr<IMediaSeeking> MpegAudioDecoder::UpstreamSeeking() {
    ComPtr<IMediaSeeking> seeking;
    IPin* peer = input_.Peer();
    if (!pull_ && peer != nullptr)
        peer->QueryInterface(IID_IMediaSeeking, seeking.ReleaseAndGetVoidAddressOf());
    return seeking;
}

PullSeeking* MpegAudioDecoder::OwnSeeking() {
    return pull_ ? &seeking_ : nullptr;
}

// --- The library

const zavdecode::ZavApi* MpegAudioDecoder::LoadLibraryBuild(std::string* error) {
    const int index = settings_.library == LibraryChoice::kFast ? 1 : 0;
    const zavdecode::LibraryBuild build =
        index == 1 ? zavdecode::LibraryBuild::kOptimised : zavdecode::LibraryBuild::kGeneric;
    if (!libraries_[index]) {
        auto library = std::make_unique<zavdecode::Library>();
        const std::string path = ModuleFolder() + "\\" + zavdecode::Library::FileName(build);
        if (!library->LoadFile(path, build, error)) return nullptr;
        libraries_[index] = std::move(library);
    }
    return &libraries_[index]->Api();
}

bool MpegAudioDecoder::CreateStream(const AudioSource* source) {
    DestroyStream();
    auto stream = std::make_unique<zavdecode::LibraryStream>(*api_);
    if (stream->Create(source) != 0) return false;
    stream_ = std::move(stream);
    if (pull_) {
        // Where each frame begins, for the information frames of joined
        // parts and for damage: the header notification asks.
        notifySlot_ = TakeSlot(this);
        api_->zavSetUserAudioCallback(stream_->Handle(), OnNotification, notifySlot_);
    }
    return true;
}

int32_t ZAV_CALL MpegAudioDecoder::OnNotification(AudioNotification* notification) {
    if (notification->kind != ZAV_NOTIFY_HEADER) return 0;
    MpegAudioDecoder* self = DecoderInSlot(notification->userData);
    if (self == nullptr || !self->pullSource_) return 0;
    // The time query, plain-checked, works inside the decode; the source
    // notes where the decoder stands, just after the four header bytes.
    self->pullSource_->BeginProbe();
    double ignored = 0;
    self->api_->zavGetTimeAudioPosition(self->stream_->Handle(), &ignored);
    const std::optional<uint64_t> at = self->pullSource_->EndProbe();
    if (at && *at >= 4) self->lastHeader_ = *at - 4;
    return 0;
}

void MpegAudioDecoder::DestroyStream() {
    stream_.reset();
    FreeSlot(notifySlot_);
    notifySlot_ = -1;
}

int32_t MpegAudioDecoder::DecodeFrame(AudioFrame** frame, std::optional<uint64_t>* headerOffset) {
    lastHeader_.reset();
    const int32_t status = api_->zavGetNextAudioFrame(stream_->Handle(), frame);
    if (headerOffset != nullptr) *headerOffset = lastHeader_;
    if (status == 0 && *frame != nullptr) {
        NoteStreamInfo();
        Hold hold(statusLock_);
        ++status_.framesDecoded;
    } else if (status == ZAV_STATUS_UNSUPPORTED_STREAM || status == ZAV_STATUS_FAILED) {
        Hold hold(statusLock_);
        ++status_.damagedFrames;
    }
    return status;
}

// --- State changes

HRESULT MpegAudioDecoder::OnPause(FILTER_STATE from) {
    if (from != State_Stopped) return S_OK;
    if (!input_.IsConnected() || !output_.IsConnected()) return S_OK;
    settings_ = ReadDecoderSettings();
    std::string error;
    api_ = LoadLibraryBuild(&error);
    if (api_ == nullptr) return VFW_E_RUNTIME_ERROR;
    PcmFormat connected;
    if (ReadPcmMediaType(output_.ConnectedType().Get(), &connected)) outputFormat_ = connected;
    const AM_MEDIA_TYPE& type = output_.ConnectedType().Get();
    extensible_ =
        type.pbFormat != nullptr &&
        reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat)->wFormatTag == WAVE_FORMAT_EXTENSIBLE;
    {
        Hold hold(statusLock_);
        status_ = DecoderStatus();
        status_.active = 1;
    }
    HRESULT result = output_.Active();
    if (FAILED(result)) return result;
    abort_ = 0;
    if (pull_) {
        if (!CreateStream(pullSource_->Table())) return VFW_E_RUNTIME_ERROR;
        LONGLONG current = 0;
        seeking_.GetPositions(&current, nullptr);
        GUID format = TIME_FORMAT_MEDIA_TIME;
        seeking_.GetTimeFormat(&format);
        LONGLONG sample = current;
        if (!IsEqualGUID(format, TIME_FORMAT_SAMPLE))
            seeking_.ConvertTimeFormat(&sample, &TIME_FORMAT_SAMPLE, current, &format);
        SeekPulled(uint64_t(std::max<LONGLONG>(sample, 0)));
        StartWorker();
        return S_OK;
    }
    Hold hold(streamLock_);
    pushSource_.Clear();
    pushTimePending_ = true;
    BeginSegment(0);
    if (!CreateStream(pushSource_.Table())) return VFW_E_RUNTIME_ERROR;
    return S_OK;
}

HRESULT MpegAudioDecoder::OnRun(REFERENCE_TIME) {
    return S_OK;
}

HRESULT MpegAudioDecoder::OnStop() {
    InterlockedExchange(&abort_, 1);
    // Decommitting wakes a delivery that waits for a buffer.
    output_.Inactive();
    StopWorker();
    {
        Hold hold(streamLock_);
        DestroyStream();
        pushSource_.Clear();
    }
    Hold hold(statusLock_);
    status_.active = 0;
    return S_OK;
}

// --- Push mode

HRESULT MpegAudioDecoder::ReceivePushed(IMediaSample* sample) {
    Hold hold(streamLock_);
    if (State() == State_Stopped || !stream_) return VFW_E_WRONG_STATE;
    if (sample->IsDiscontinuity() == S_OK && pushSource_.Waiting() > 0) {
        // The bytes before the gap end there; the decoder starts afresh.
        const HRESULT drained = DecodePushed(true);
        pushSource_.Clear();
        CreateStream(pushSource_.Table());
        pushTimePending_ = true;
        if (drained != S_OK) return drained;
    }
    REFERENCE_TIME start = 0, stop = 0;
    if (pushTimePending_ && pushSource_.Waiting() == 0 &&
        SUCCEEDED(sample->GetTime(&start, &stop))) {
        BeginSegment(start);
        pushTimePending_ = false;
    }
    BYTE* bytes = nullptr;
    const LONG length = sample->GetActualDataLength();
    if (FAILED(sample->GetPointer(&bytes)) || bytes == nullptr || length <= 0) return S_OK;
    pushSource_.Append(bytes, size_t(length));
    return DecodePushed(false);
}

HRESULT MpegAudioDecoder::DecodePushed(bool draining) {
    pushSource_.SetDraining(draining);
    HRESULT result = S_OK;
    int failures = 0;
    while ((draining || pushSource_.Ready()) && abort_ == 0) {
        AudioFrame* frame = nullptr;
        const int32_t status = DecodeFrame(&frame, nullptr);
        if (status == ZAV_STATUS_END_OF_STREAM) break;
        if (status == ZAV_STATUS_UNSUPPORTED_STREAM || status == ZAV_STATUS_FAILED) {
            if (++failures >= kMaxFailuresInARow) break;
            continue;
        }
        if (status != 0 || frame == nullptr) break;
        failures = 0;
        result = DeliverPcm(frame->samples, uint64_t(frame->samplesPerChannel), frame->channels,
                            frame->sampleRate);
        if (result != S_OK) break;
    }
    pushSource_.SetDraining(false);
    return result;
}

HRESULT MpegAudioDecoder::PushedEndOfStream() {
    {
        Hold hold(streamLock_);
        if (stream_) DecodePushed(true);
        endOfStream_ = true;
    }
    return output_.DeliverEndOfStream();
}

HRESULT MpegAudioDecoder::PushedBeginFlush() {
    // Downstream lets go first, which frees a delivery blocked in Receive.
    return output_.DeliverBeginFlush();
}

HRESULT MpegAudioDecoder::PushedEndFlush() {
    {
        Hold hold(streamLock_);
        ResetPushed();
    }
    return output_.DeliverEndFlush();
}

void MpegAudioDecoder::ResetPushed() {
    pushSource_.Clear();
    pushTimePending_ = true;
    endOfStream_ = false;
    discontinuity_ = true;
    if (stream_) CreateStream(pushSource_.Table());
}

HRESULT MpegAudioDecoder::PushedNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    return output_.DeliverNewSegment(start, stop, rate);
}

// --- Pull mode

uint64_t MpegAudioDecoder::PulledLength() {
    zavdecode::AudioTrack& track = pullSource_->Track();
    zavdecode::FrameIndex& index = track.Index();
    index.ExtendToEnd();
    const int spf = track.FirstHeader().samplesPerFrame;
    const uint64_t frames = index.FramesKnown();
    if (!settings_.gapless) return frames * uint64_t(spf);
    // Part by part, as the timeline cuts them.
    uint64_t total = 0, partStart = 0;
    std::optional<zavdecode::PartPlan> plan;
    for (const zavdecode::FrameIndex::InformationFrame& info : index.InformationFrames()) {
        total += zavdecode::PartSamples(spf, plan, info.frame - partStart);
        plan = zavdecode::PlanPart(spf, info.info);
        partStart = info.frame + 1;
    }
    return total + zavdecode::PartSamples(spf, plan, frames > partStart ? frames - partStart : 0);
}

std::optional<zavdecode::InfoFrame>
MpegAudioDecoder::InformationFrameAt(std::optional<uint64_t> offset, bool firstBlock) {
    if (!settings_.gapless) return std::nullopt;
    zavdecode::AudioTrack& track = pullSource_->Track();
    if (!offset) return firstBlock && !seeked_ ? track.Info() : std::nullopt;
    if (*offset == track.FirstFrame()) return track.Info();
    uint8_t bytes[zavdecode::kInfoFrameBytes];
    size_t got = track.Data().Read(*offset, bytes, zavdecode::kInfoTagProbeBytes);
    zavdecode::MpegHeader header;
    if (got < 4 || !zavdecode::ParseMpegHeader(zavdecode::BigEndian32(bytes), &header) ||
        !zavdecode::HasInfoFrameTag(bytes, got, header))
        return std::nullopt;
    got = track.Data().Read(*offset, bytes, sizeof bytes);
    return zavdecode::ParseInfoFrame(bytes, got, header);
}

void MpegAudioDecoder::SeekPulled(uint64_t sample) {
    zavdecode::AudioTrack& track = pullSource_->Track();
    const zavdecode::MpegHeader& first = track.FirstHeader();
    const int spf = first.samplesPerFrame;
    const int rate = first.sampleRate;
    firstInfo_ = settings_.gapless ? track.Info() : std::nullopt;
    timeline_ = std::make_unique<zavdecode::GaplessTimeline>(
        spf, [this](const int16_t* samples, uint64_t frames, int channels, uint64_t position) {
            // The window of the seek: warm-up samples before it, and what
            // lies beyond the stop position, are not delivered.
            if (windowDone_ || deliverFailed_) return;
            uint64_t begin = std::max(position, windowBegin_);
            const uint64_t end = std::min(position + frames, windowEnd_);
            if (end >= windowEnd_) windowDone_ = true;
            if (end <= begin) return;
            const HRESULT result = DeliverPcm(samples + (begin - position) * uint64_t(channels),
                                              end - begin, channels, blockRate_);
            if (result != S_OK) deliverFailed_ = true;
        });
    seeked_ = false;
    deliverFailed_ = false;
    windowBegin_ = sample;
    windowEnd_ = seeking_.StopSample();
    windowDone_ = sample >= windowEnd_;
    expectedFrame_.reset();
    mediaPosition_ = sample;
    seeking_.NoteOutputPosition(sample);
    AudioStream* handle = stream_->Handle();

    zavdecode::OutputLocation at;
    if (sample > 0)
        at = zavdecode::LocateOutputSample(track.Index(), spf, sample, firstInfo_,
                                           settings_.gapless);
    if (at.beyondEnd) windowDone_ = true;
    int64_t frame = int64_t(at.frame) - WarmUpFrames(first.layer);
    const int64_t lowest = at.partFirstFrame > 0 ? int64_t(at.partFirstFrame) - 1 : 0;
    frame = std::max(frame, lowest);
    // Seeking to the first frames gains nothing over decoding them.
    if (sample == 0 || at.beyondEnd || frame <= int64_t(firstInfo_ ? 1 : 0)) {
        api_->zavSetTimeAudioPosition(handle, 0.0);
        return;
    }
    double landed = 0;
    if (api_->zavSetTimeAudioPosition(handle, double(frame) * spf / rate) != 0 ||
        api_->zavGetTimeAudioPosition(handle, &landed) != 0) {
        api_->zavSetTimeAudioPosition(handle, 0.0);
        return;
    }
    const uint64_t landedFrame = uint64_t(std::llround(landed * rate)) / uint64_t(spf);
    if (at.partFirstFrame > 0 && landedFrame + 1 <= at.partFirstFrame) {
        // On the part's information frame, which begins the part again.
        timeline_->Resume(std::nullopt, 0, at.partOutputStart);
    } else {
        const uint64_t into = (landedFrame - at.partFirstFrame) * uint64_t(spf);
        const uint64_t skip = at.plan ? at.plan->skip : 0;
        timeline_->Resume(at.plan, into, at.partOutputStart + (into > skip ? into - skip : 0));
    }
    seeked_ = true;
}

DWORD WINAPI MpegAudioDecoder::WorkerMain(void* self) {
    static_cast<MpegAudioDecoder*>(self)->StreamPulled();
    return 0;
}

void MpegAudioDecoder::StartWorker() {
    InterlockedExchange(&abort_, 0);
    worker_ = CreateThread(nullptr, 0, WorkerMain, this, 0, nullptr);
}

void MpegAudioDecoder::StopWorker() {
    if (worker_ == nullptr) return;
    InterlockedExchange(&abort_, 1);
    WaitForSingleObject(worker_, INFINITE);
    CloseHandle(worker_);
    worker_ = nullptr;
}

void MpegAudioDecoder::StreamPulled() {
    const int rate = inputFormat_.rate;
    output_.DeliverNewSegment(LONGLONG(windowBegin_) * kUnitsPerSecond / rate,
                              LONGLONG(windowEnd_) * kUnitsPerSecond / rate, 1.0);
    BeginSegment(0);
    int failures = 0;
    uint64_t blocks = 0;
    while (abort_ == 0 && !windowDone_ && !deliverFailed_) {
        AudioFrame* frame = nullptr;
        std::optional<uint64_t> offset;
        const int32_t status = DecodeFrame(&frame, &offset);
        if (status == ZAV_STATUS_END_OF_STREAM) break;
        if (status == ZAV_STATUS_UNSUPPORTED_STREAM || status == ZAV_STATUS_FAILED) {
            if (++failures >= kMaxFailuresInARow) break;
            continue;
        }
        if (status != 0 || frame == nullptr) break;
        failures = 0;
        if (offset) {
            // Bytes passed over between two frames are damage (or a tag).
            if (expectedFrame_ && *offset != *expectedFrame_) {
                Hold hold(statusLock_);
                ++status_.damagedFrames;
            }
            uint8_t word[4];
            zavdecode::MpegHeader header;
            if (pullSource_->Track().Data().Read(*offset, word, 4) == 4 &&
                zavdecode::ParseMpegHeader(zavdecode::BigEndian32(word), &header))
                expectedFrame_ = *offset + uint64_t(header.frameLength);
        }
        ++blocks;
        blockRate_ = frame->sampleRate;
        const std::optional<zavdecode::InfoFrame> info = InformationFrameAt(offset, blocks == 1);
        if (info)
            timeline_->InformationBlock(*info);
        else
            timeline_->AudioBlock(frame->samples, uint64_t(frame->samplesPerChannel),
                                  frame->channels);
    }
    if (abort_ != 0 || deliverFailed_) return;
    timeline_->End();
    output_.DeliverEndOfStream();
}

HRESULT MpegAudioDecoder::RepositionPulled(uint64_t start, uint64_t) {
    Hold hold(FilterLock());
    // Stopped: the next start begins there.
    if (State() == State_Stopped || !stream_) return S_OK;
    InterlockedExchange(&abort_, 1);
    output_.DeliverBeginFlush();
    StopWorker();
    output_.DeliverEndFlush();
    discontinuity_ = true;
    SeekPulled(start);
    StartWorker();
    return S_OK;
}

// --- Output

void MpegAudioDecoder::BeginSegment(REFERENCE_TIME timeBase) {
    timeBase_ = timeBase;
    samplesSinceBase_ = 0;
    discontinuity_ = true;
}

HRESULT MpegAudioDecoder::DeliverPcm(const int16_t* samples, uint64_t frames, int channels,
                                     int rate) {
    ConvertChannels(samples, channels, size_t(frames), settings_.channels, &converted_);
    const PcmFormat format{rate, OutputChannels(settings_.channels, channels)};
    const uint64_t perBuffer =
        std::max<uint64_t>(1, uint64_t(output_.BufferSize()) / uint64_t(format.channels * 2));
    for (uint64_t done = 0; done < frames;) {
        const uint64_t n = std::min(perBuffer, frames - done);
        const HRESULT result =
            DeliverChunk(converted_.data() + done * uint64_t(format.channels), n, format);
        if (result != S_OK) return result;
        done += n;
    }
    return S_OK;
}

HRESULT MpegAudioDecoder::DeliverChunk(const int16_t* samples, uint64_t frames,
                                       const PcmFormat& format) {
    ComPtr<IMediaSample> sample;
    HRESULT result = output_.GetDeliveryBuffer(sample.ReleaseAndGetAddressOf());
    if (FAILED(result)) return result;
    if (format != outputFormat_) {
        // A new rate or channel count: the next sample carries the new type
        // when downstream takes it, else the pin is connected again.
        MediaType type = PcmMediaType(format, extensible_);
        IPin* peer = output_.Peer();
        if (peer == nullptr) return VFW_E_NOT_CONNECTED;
        if (peer->QueryAccept(&type.Get()) == S_OK) {
            sample->SetMediaType(&type.Edit());
        } else {
            ComPtr<IFilterGraph2> graph;
            if (Graph() == nullptr ||
                FAILED(Graph()->QueryInterface(IID_IFilterGraph2,
                                               graph.ReleaseAndGetVoidAddressOf())) ||
                FAILED(graph->ReconnectEx(&output_, &type.Get()))) {
                NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
                return VFW_E_TYPE_NOT_ACCEPTED;
            }
            result = output_.GetDeliveryBuffer(sample.ReleaseAndGetAddressOf());
            if (FAILED(result)) return result;
        }
        // Time goes on from where the old format left it.
        if (outputFormat_.rate > 0)
            timeBase_ += LONGLONG(samplesSinceBase_) * kUnitsPerSecond / outputFormat_.rate;
        samplesSinceBase_ = 0;
        outputFormat_ = format;
    }
    BYTE* buffer = nullptr;
    sample->GetPointer(&buffer);
    const LONG bytes = LONG(frames) * format.channels * 2;
    if (bytes > sample->GetSize()) return E_UNEXPECTED;
    std::memcpy(buffer, samples, size_t(bytes));
    sample->SetActualDataLength(bytes);
    REFERENCE_TIME start = timeBase_ + LONGLONG(samplesSinceBase_) * kUnitsPerSecond / format.rate;
    REFERENCE_TIME stop =
        timeBase_ + LONGLONG(samplesSinceBase_ + frames) * kUnitsPerSecond / format.rate;
    sample->SetTime(&start, &stop);
    LONGLONG mediaStart = LONGLONG(mediaPosition_), mediaStop = LONGLONG(mediaPosition_ + frames);
    sample->SetMediaTime(&mediaStart, &mediaStop);
    sample->SetSyncPoint(TRUE);
    sample->SetDiscontinuity(discontinuity_ ? TRUE : FALSE);
    discontinuity_ = false;
    samplesSinceBase_ += frames;
    mediaPosition_ += frames;
    if (pull_) seeking_.NoteOutputPosition(mediaPosition_);
    return output_.Deliver(sample.Get());
}

} // namespace velm
