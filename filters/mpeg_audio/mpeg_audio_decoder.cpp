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
#include <cstring>

namespace velm {
namespace {

// A file is taken for MPEG audio only when it plainly is, whatever its
// source calls it (Wine's File Source names a WAV file MPEG-1 audio): no
// RIFF file (whose PCM can hold what looks like a pair of frame headers),
// the first frame near the start, and four frames in a row.
bool LooksLikeMpegAudio(zavhost::ByteStream& bytes, zavhost::AudioTrack& track) {
    // A source with fewer than four bytes passes this test and is left to the frame checks below.
    uint8_t magic[4] = {};
    if (bytes.ReadAt(0, magic, 4) == 4 && std::memcmp(magic, "RIFF", 4) == 0) return false;
    // The distance is counted from the end of the leading tags, so large cover art does not count
    // against a file. With 100000 bytes of tags and the first frame at 102000, the distance is
    // 2000 and the file goes on to the next test.
    if (track.FirstFrame() - track.LeadingTagBytes() > 4096) return false;
    zavhost::FrameIndex& index = track.Index();
    // Frame numbers start at 0, so 3 asks for the fourth frame. It must exist, and no bytes may
    // have been skipped on the way to it.
    const std::optional<uint64_t> fourth = index.FrameStart(3);
    return fourth && index.SkippedBytes() == 0;
}

} // namespace

HRESULT CreateMpegAudioDecoder(REFCLSID, REFIID iid, void** object) {
    return HandOutNew(new MpegAudioDecoder(), iid, object);
}

MpegAudioDecoder::MpegAudioDecoder() : input_(*this), output_(*this) {
    // Gives the settings stored values from the start; they are read again when the input connects
    // and when the graph leaves the stopped state.
    settings_ = ReadDecoderSettings();
}

const CLSID& MpegAudioDecoder::ClassId() const {
    return kMpegAudioDecoderClsid;
}

MpegAudioDecoder::~MpegAudioDecoder() {
    // The worker has to end before the stream it decodes from is destroyed.
    StopWorker();
    DestroyStream();
}

// Each interface is reached through an explicit cast because the bases sit at different addresses
// in the object. IUnknown goes through IBaseFilter every time, since COM compares that pointer to
// tell whether two interfaces belong to one object.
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
    // The caller frees this array with CoTaskMemFree, so it has to come from the COM allocator.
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
    Hold hold(FilterLock());
    *streams = input_.IsConnected() ? DWORD(offered_.size()) : 0;
    return S_OK;
}

// The streams make one group, of which one is decoded.
STDMETHODIMP MpegAudioDecoder::Info(LONG index, AM_MEDIA_TYPE** type, DWORD* flags, LCID* language,
                                    DWORD* group, WCHAR** name, IUnknown** object,
                                    IUnknown** inner) {
    Hold hold(FilterLock());
    // S_FALSE is how this interface says that the index is past the last stream, which lets a
    // caller count up from 0 until it sees it.
    if (!input_.IsConnected() || index < 0 || size_t(index) >= offered_.size()) return S_FALSE;
    const OfferedStream& stream = offered_[size_t(index)];
    if (type != nullptr) *type = CreateMediaTypeCopy(stream.type.Get());
    if (flags != nullptr)
        *flags = size_t(index) == enabled_
                     ? AMSTREAMSELECTINFO_ENABLED | AMSTREAMSELECTINFO_EXCLUSIVE
                     : 0;
    if (language != nullptr) *language = 0;
    if (group != nullptr) *group = 0;
    if (object != nullptr) *object = nullptr;
    if (inner != nullptr) *inner = nullptr;
    if (name != nullptr) {
        // Room for the terminating null is included: a name of five characters takes 12 bytes. The
        // caller frees the copy with CoTaskMemFree.
        const size_t bytes = (stream.name.size() + 1) * sizeof(WCHAR);
        *name = static_cast<WCHAR*>(CoTaskMemAlloc(bytes));
        if (*name != nullptr) std::memcpy(*name, stream.name.c_str(), bytes);
    }
    return S_OK;
}

STDMETHODIMP MpegAudioDecoder::Enable(LONG index, DWORD flags) {
    Hold hold(FilterLock());
    if (!input_.IsConnected()) return VFW_E_NOT_CONNECTED;
    if (index < 0 || size_t(index) >= offered_.size()) return E_INVALIDARG;
    // One stream is decoded at a time, and always one.
    if (flags & AMSTREAMSELECTENABLE_ENABLEALL) return offered_.size() == 1 ? S_OK : E_NOTIMPL;
    // Flags of 0 would mean turning every stream off, which is refused because one stream stays
    // enabled.
    if ((flags & AMSTREAMSELECTENABLE_ENABLE) == 0) return E_INVALIDARG;
    if (size_t(index) == enabled_) return S_OK;
    // Streams that cannot be opened are still listed by Info, so the choice has to be checked
    // here.
    if (!offered_[size_t(index)].opens) return VFW_E_TYPE_NOT_ACCEPTED;
    // Reached in pull mode only: a pushed input offers one stream, already enabled, and returns
    // above.
    return SwitchPulled(size_t(index));
}

STDMETHODIMP MpegAudioDecoder::GetStatus(DecoderStatus* status) {
    if (status == nullptr) return E_POINTER;
    // Only the status lock is taken, not the filter or stream lock, so the page can ask while a
    // delivery is blocked downstream.
    Hold hold(statusLock_);
    *status = status_;
    return S_OK;
}

void MpegAudioDecoder::NoteStreamInfo() {
    AudioStreamInfo info{};
    // When the library has no information the fields keep what the last good frame put there. The
    // call is made before the lock is taken, so the lock covers just the copying.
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

// These are suggestions for a peer looking for a common type. CheckInputType takes more than is
// listed, such as a stream with a null subtype.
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
    // Read before the output type is worked out, because the channel choice decides which PCM
    // format the output pin offers.
    settings_ = ReadDecoderSettings();
    const InputKind kind = ClassifyInputType(type);
    if (kind == InputKind::kPush) {
        pull_ = false;
        // The splitter's format block says the rate and channels (its other
        // fields may be 0); the first block corrects them if it differs.
        inputFormat_ = {44100, 2};
        // A block without the cbSize word, 16 bytes long, still holds the rate and channels. A
        // block giving 48000 Hz and 0 channels yields 48000 Hz stereo, since each field replaces
        // its default only when it is usable.
        if (type.pbFormat != nullptr && type.cbFormat >= sizeof(WAVEFORMATEX) - sizeof(WORD)) {
            const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat);
            if (wave->nSamplesPerSec > 0) inputFormat_.rate = int(wave->nSamplesPerSec);
            if (wave->nChannels == 1 || wave->nChannels == 2)
                inputFormat_.channels = wave->nChannels;
        }
        offered_ = {PushedStream(type)};
        enabled_ = 0;
        return S_OK;
    }
    // Both pull kinds take this path and meet the same checks; a source that names its bytes MPEG
    // audio is not believed without them.
    ComPtr<IAsyncReader> reader;
    if (FAILED(peer->QueryInterface(IID_IAsyncReader, reader.ReleaseAndGetVoidAddressOf())))
        return VFW_E_TYPE_NOT_ACCEPTED;
    // Everything is built in locals and moved to the members only once all checks pass, so a
    // refused connection leaves the earlier state of the pull members alone. Each object refers to
    // the one before it, and the locals are destroyed in the opposite order.
    auto bytes = std::make_unique<AsyncByteStream>(reader.Get());
    std::unique_ptr<zavhost::Container> container = zavhost::OpenContainer(*bytes);
    std::vector<OfferedStream> offered = ListOfferedStreams(*container);
    auto source = std::make_unique<zavhost::FileSource>(*container, zavhost::SeekMode::kExact);
    // The first stream that opens is decoded until another is chosen. A
    // multiplex is plainly one by its structure; a file taken for an
    // elementary stream must plainly be MPEG audio.
    size_t first = 0;
    while (first < offered.size() && !offered[first].opens) ++first;
    std::string error;
    // The order of these tests matters: the index is checked before it is used, the stream is
    // selected before its track is opened, and the track is open before its frames are examined.
    if (first == offered.size() || !container->Select(offered[first].identifier) ||
        !source->OpenTrack(&error) ||
        (!container->IsMultiplex() && !LooksLikeMpegAudio(*bytes, source->Track())))
        return VFW_E_TYPE_NOT_ACCEPTED;
    bytes_ = std::move(bytes);
    container_ = std::move(container);
    fileSource_ = std::move(source);
    offered_ = std::move(offered);
    enabled_ = first;
    pull_ = true;
    // Comes after the moves because it reads the first header through fileSource_.
    ConfigurePulled();
    return S_OK;
}

void MpegAudioDecoder::ConfigurePulled() {
    // The rate and channels come from the file's first frame, not from the media type. The rate
    // also serves seeking_, which calls back into RepositionPulled when the position is changed.
    const zavhost::MpegHeader& first = fileSource_->Track().FirstHeader();
    inputFormat_ = {first.sampleRate, first.channels};
    seeking_.Configure(first.sampleRate, PulledLength(), [this](uint64_t start, uint64_t stop) {
        return RepositionPulled(start, stop);
    });
}

void MpegAudioDecoder::BreakInput() {
    // Taken down in the opposite order to building: the file source uses the container, and the
    // container reads from the byte stream.
    fileSource_.reset();
    container_.reset();
    bytes_.reset();
    offered_.clear();
    enabled_ = 0;
    pull_ = false;
    // Clears the length and the callback, so that seeking no longer leads to the file just
    // released.
    seeking_.Configure(0, 0, nullptr);
}

HRESULT MpegAudioDecoder::CheckOutputType(const AM_MEDIA_TYPE& type) {
    if (!input_.IsConnected()) return VFW_E_NOT_CONNECTED;
    PcmFormat format;
    if (!ReadPcmMediaType(type, &format)) return VFW_E_TYPE_NOT_ACCEPTED;
    // Just one format is accepted: the input's rate with the channels left after the channel
    // choice. A mono mix of 44100 Hz stereo, for example, is offered and accepted as 44100 Hz
    // mono.
    const PcmFormat wanted{inputFormat_.rate,
                           OutputChannels(settings_.channels, inputFormat_.channels)};
    return format == wanted ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

std::vector<MediaType> MpegAudioDecoder::OutputTypes() {
    if (!input_.IsConnected()) return {};
    const PcmFormat format{inputFormat_.rate,
                           OutputChannels(settings_.channels, inputFormat_.channels)};
    // The same PCM format is offered twice, first with the plain header and then with the
    // extensible one.
    return {PcmMediaType(format, false), PcmMediaType(format, true)};
}

void MpegAudioDecoder::CompleteOutput() {
    const AM_MEDIA_TYPE& type = output_.ConnectedType().Get();
    ReadPcmMediaType(type, &deliveredFormat_);
    // The format just agreed is known to both sides, so no type change is left to announce with a
    // sample.
    pendingType_.reset();
    extensible_ =
        type.pbFormat != nullptr &&
        reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat)->wFormatTag == WAVE_FORMAT_EXTENSIBLE;
}

ComPtr<IMediaSeeking> MpegAudioDecoder::UpstreamSeeking() {
    ComPtr<IMediaSeeking> seeking;
    IPin* peer = input_.Peer();
    // In pull mode the result stays null, as the filter then answers seeking itself through
    // OwnSeeking. In push mode it is null when the peer does not offer the interface.
    if (!pull_ && peer != nullptr)
        peer->QueryInterface(IID_IMediaSeeking, seeking.ReleaseAndGetVoidAddressOf());
    return seeking;
}

PullSeeking* MpegAudioDecoder::OwnSeeking() {
    return pull_ ? &seeking_ : nullptr;
}

// --- The library

const zavhost::ZavApi* MpegAudioDecoder::LoadLibraryBuild(std::string* error) {
    const int index = settings_.library == LibraryChoice::kFast ? 1 : 0;
    const zavhost::LibraryBuild build =
        index == 1 ? zavhost::LibraryBuild::kOptimised : zavhost::LibraryBuild::kGeneric;
    // Each build is loaded on first use and kept in its slot, so later starts reuse it and api_
    // goes on pointing to a live table. A failed load leaves the slot empty, and the next start
    // tries again.
    if (!libraries_[index]) {
        auto library = std::make_unique<zavhost::Library>();
        const std::string path = ModuleFolder() + "\\" + zavhost::Library::FileName(build);
        if (!library->LoadFile(path, build, error)) return nullptr;
        libraries_[index] = std::move(library);
    }
    return &libraries_[index]->Api();
}

bool MpegAudioDecoder::CreateStream(const AudioSource* source) {
    // The old stream goes first, so after a failure stream_ is null. ReceivePushed and
    // PushedEndOfStream test for that.
    DestroyStream();
    auto stream = std::make_unique<zavhost::LibraryStream>(*api_);
    if (stream->Create(source) != 0) return false;
    stream_ = std::move(stream);
    return true;
}

void MpegAudioDecoder::DestroyStream() {
    watch_.reset();
    stream_.reset();
}

int32_t MpegAudioDecoder::DecodeFrame(AudioFrame** frame,
                                      std::optional<zavhost::AcceptedHeader>* header) {
    // The watch is told before the call so that the header read afterwards belongs to this call.
    // Push mode passes no header pointer and skips that read.
    if (watch_) watch_->BeginCall();
    const int32_t status = api_->zavGetNextAudioFrame(stream_->Handle(), frame);
    if (header != nullptr && watch_) *header = watch_->LastHeader();
    if (status == 0 && *frame != nullptr) {
        NoteStreamInfo();
        Hold hold(statusLock_);
        ++status_.framesDecoded;
    } else if (status == ZAV_STATUS_UNSUPPORTED_STREAM || status == ZAV_STATUS_FAILED) {
        // Only these two results count as damage. The end of the stream or a wait for more data
        // changes neither counter.
        Hold hold(statusLock_);
        ++status_.damagedFrames;
    }
    return status;
}

// --- State changes

HRESULT MpegAudioDecoder::OnPause(FILTER_STATE from) {
    // Pausing a running graph must not restart decoding; the setup below is for leaving the
    // stopped state.
    if (from != State_Stopped) return S_OK;
    if (!input_.IsConnected() || !output_.IsConnected()) return S_OK;
    // Settings applied while the graph was running take effect here, at the next start.
    settings_ = ReadDecoderSettings();
    std::string error;
    api_ = LoadLibraryBuild(&error);
    if (api_ == nullptr) return VFW_E_RUNTIME_ERROR;
    // Starting from the agreed format means that the first frame asks for a format change only if
    // it differs from what was connected.
    streamFormat_ = deliveredFormat_;
    {
        Hold hold(statusLock_);
        status_ = DecoderStatus();
        status_.active = 1;
    }
    HRESULT result = output_.Active();
    if (FAILED(result)) return result;
    abort_ = 0;
    if (pull_) {
        if (!StartPulledStream()) return VFW_E_RUNTIME_ERROR;
        LONGLONG current = 0;
        // The position comes back in whatever time format is set, while SeekPulled counts samples.
        // Two seconds, or 20000000 units of media time, is sample 88200 at 44100 Hz.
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
    // Time starts at 0 until a sample with a time stamp arrives; pushTimePending_ makes
    // ReceivePushed replace this base.
    BeginSegment(0);
    if (!CreateStream(pushSource_.Table())) return VFW_E_RUNTIME_ERROR;
    return S_OK;
}

HRESULT MpegAudioDecoder::OnRun(REFERENCE_TIME) {
    return S_OK;
}

HRESULT MpegAudioDecoder::OnStop() {
    // The order avoids a deadlock: the flag stops the decode loop, decommitting frees a delivery
    // waiting for a buffer, and only then are the worker and streamLock_ waited for. A push
    // delivery holds that lock while it waits.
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
        // Cleared after draining, so that the tail before the gap is played but cannot be joined
        // to the bytes after it.
        pushSource_.Clear();
        CreateStream(pushSource_.Table());
        pushTimePending_ = true;
        if (drained != S_OK) return drained;
    }
    REFERENCE_TIME start = 0, stop = 0;
    // A time stamp belongs to the first byte of its sample. If part of an earlier frame is still
    // waiting, the next decoded frame starts before that byte, so the stamp is passed over and a
    // later sample has to supply the base.
    if (pushTimePending_ && pushSource_.Waiting() == 0 &&
        SUCCEEDED(sample->GetTime(&start, &stop))) {
        BeginSegment(start);
        pushTimePending_ = false;
    }
    BYTE* bytes = nullptr;
    const LONG length = sample->GetActualDataLength();
    // An empty sample is accepted and ignored, because an error here would stop the splitter.
    if (FAILED(sample->GetPointer(&bytes)) || bytes == nullptr || length <= 0) return S_OK;
    pushSource_.Append(bytes, size_t(length));
    return DecodePushed(false);
}

HRESULT MpegAudioDecoder::DecodePushed(bool draining) {
    pushSource_.SetDraining(draining);
    HRESULT result = S_OK;
    int failures = 0;
    // Normally decoding goes on only while the source has enough bytes ready. When draining, the
    // library is called until it reports the end, so that the last frames come out too.
    while ((draining || pushSource_.Ready()) && abort_ == 0) {
        AudioFrame* frame = nullptr;
        const int32_t status = DecodeFrame(&frame, nullptr);
        if (status == ZAV_STATUS_END_OF_STREAM) break;
        if (status == ZAV_STATUS_UNSUPPORTED_STREAM || status == ZAV_STATUS_FAILED) {
            // A damaged frame is skipped, but a run of failures ends the loop, as a decoder that
            // makes no progress would otherwise keep it going. One good frame sets the count back
            // to 0.
            if (++failures >= zavhost::kMaxFailuresInARow) break;
            continue;
        }
        if (status != 0 || frame == nullptr) break;
        failures = 0;
        result = DeliverPcm(frame->samples, uint64_t(frame->samplesPerChannel), frame->channels,
                            frame->sampleRate);
        // Anything but S_OK from downstream, S_FALSE included, ends decoding and is passed back to
        // the splitter.
        if (result != S_OK) break;
    }
    pushSource_.SetDraining(false);
    return result;
}

HRESULT MpegAudioDecoder::PushedEndOfStream() {
    {
        Hold hold(streamLock_);
        // Frames held back for want of following data are delivered now, before the end of stream
        // that must come after them.
        if (stream_) DecodePushed(true);
        endOfStream_ = true;
    }
    // Sent after the lock is released, so downstream is not called with it held.
    return output_.DeliverEndOfStream();
}

HRESULT MpegAudioDecoder::PushedBeginFlush() {
    // Downstream lets go first, which frees a delivery blocked in Receive.
    return output_.DeliverBeginFlush();
}

HRESULT MpegAudioDecoder::PushedEndFlush() {
    {
        Hold hold(streamLock_);
        // Old bytes and decoder state are dropped before downstream is told that the flush has
        // ended, so nothing from before the seek can follow it.
        ResetPushed();
    }
    return output_.DeliverEndFlush();
}

void MpegAudioDecoder::ResetPushed() {
    pushSource_.Clear();
    pushTimePending_ = true;
    endOfStream_ = false;
    discontinuity_ = true;
    // A new stream is made because the old one still holds decoder state from the bytes before the
    // flush.
    if (stream_) CreateStream(pushSource_.Table());
}

HRESULT MpegAudioDecoder::PushedNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    return output_.DeliverNewSegment(start, stop, rate);
}

// --- Output

void MpegAudioDecoder::BeginSegment(REFERENCE_TIME timeBase) {
    // Output times are this base plus the samples delivered since, so both are set together.
    // mediaPosition_ is left as it is.
    timeBase_ = timeBase;
    samplesSinceBase_ = 0;
    discontinuity_ = true;
}

HRESULT MpegAudioDecoder::DeliverPcm(const int16_t* samples, uint64_t frames, int channels,
                                     int rate) {
    // The channel choice is applied first, so the formats compared below are those after
    // conversion and not those of the frame.
    ConvertChannels(samples, channels, size_t(frames), settings_.channels, &converted_);
    const PcmFormat format{rate, OutputChannels(settings_.channels, channels)};
    if (format != streamFormat_) {
        // Stored before downstream is asked, so a refused format is not proposed again for every
        // frame that follows.
        streamFormat_ = format;
        const HRESULT result = FollowFormatChange(format);
        if (result != S_OK) return result;
    }
    // Refused: nothing more goes out in the old rate.
    if (streamFormat_.rate != deliveredFormat_.rate) return VFW_E_TYPE_NOT_ACCEPTED;
    const int16_t* pcm = converted_.data();
    // Fits channels that downstream would not change. If stereo was agreed and the stream turns
    // mono, the mono samples are spread to two channels. The result needs its own buffer because
    // the input still lies in converted_.
    if (streamFormat_.channels != deliveredFormat_.channels) {
        ConvertChannels(pcm, streamFormat_.channels, size_t(frames),
                        deliveredFormat_.channels == 1 ? ChannelChoice::kMonoMix
                                                       : ChannelChoice::kStereo,
                        &kept_);
        pcm = kept_.data();
    }
    // A frame here is one sample for each channel, at two bytes each. A 4000-byte stereo buffer
    // holds 1000, so 1152 frames go out as 1000 and 152. The minimum of 1 keeps the division from
    // giving 0, with which the loop would never end.
    const uint64_t perBuffer = std::max<uint64_t>(1, uint64_t(output_.BufferSize()) /
                                                         uint64_t(deliveredFormat_.channels * 2));
    for (uint64_t done = 0; done < frames;) {
        const uint64_t n = std::min(perBuffer, frames - done);
        const HRESULT result = DeliverChunk(pcm + done * uint64_t(deliveredFormat_.channels), n);
        if (result != S_OK) return result;
        done += n;
    }
    return S_OK;
}

HRESULT MpegAudioDecoder::FollowFormatChange(const PcmFormat& format) {
    // Back to what downstream has (after a change of channels it refused).
    if (format == deliveredFormat_) return S_OK;
    IPin* peer = output_.Peer();
    if (peer == nullptr) return VFW_E_NOT_CONNECTED;
    MediaType type = PcmMediaType(format, extensible_);
    // First choice: downstream accepts the type on the fly, and it travels with the next sample.
    // Failing that, the connection itself is changed, and then no sample needs to carry the type.
    if (peer->QueryAccept(&type.Get()) == S_OK) {
        pendingType_ = type;
        SetDeliveredFormat(format);
        return S_OK;
    }
    if (output_.ChangeConnectionType(type.Get()) == S_OK) {
        pendingType_.reset();
        SetDeliveredFormat(format);
        return S_OK;
    }
    // The channels alone can be made to fit; another rate cannot.
    if (format.rate == deliveredFormat_.rate) return S_OK;
    // The graph is told once: later frames at this rate no longer count as a change and are
    // stopped by the rate check in DeliverPcm.
    NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
    return VFW_E_TYPE_NOT_ACCEPTED;
}

void MpegAudioDecoder::SetDeliveredFormat(const PcmFormat& format) {
    // Time goes on from where the old rate left it.
    if (deliveredFormat_.rate > 0)
        timeBase_ += LONGLONG(samplesSinceBase_) * kUnitsPerSecond / deliveredFormat_.rate;
    // The count restarts because it is in samples of the old rate, whose duration has just been
    // added to the base. After 88200 samples at 44100 Hz the base moves on by two seconds.
    samplesSinceBase_ = 0;
    deliveredFormat_ = format;
}

HRESULT MpegAudioDecoder::DeliverChunk(const int16_t* samples, uint64_t frames) {
    ComPtr<IMediaSample> sample;
    HRESULT result = output_.GetDeliveryBuffer(sample.ReleaseAndGetAddressOf());
    if (FAILED(result)) return result;
    const PcmFormat& format = deliveredFormat_;
    BYTE* buffer = nullptr;
    sample->GetPointer(&buffer);
    const LONG bytes = LONG(frames) * format.channels * 2;
    // Checked against the buffer actually received, before the copy, since DeliverPcm sized the
    // chunk from the pin's figure.
    if (bytes > sample->GetSize()) return E_UNEXPECTED;
    std::memcpy(buffer, samples, size_t(bytes));
    sample->SetActualDataLength(bytes);
    if (pendingType_) sample->SetMediaType(&pendingType_->Edit());
    // Times are worked out from the total count and not by adding up durations, so rounding does
    // not build up. At 44100 Hz, 3456 samples end at 783673 units, while three rounded blocks of
    // 1152 would give 783672.
    REFERENCE_TIME start = timeBase_ + LONGLONG(samplesSinceBase_) * kUnitsPerSecond / format.rate;
    REFERENCE_TIME stop =
        timeBase_ + LONGLONG(samplesSinceBase_ + frames) * kUnitsPerSecond / format.rate;
    sample->SetTime(&start, &stop);
    // Media times here are sample numbers, which run on through a rate change while
    // samplesSinceBase_ goes back to 0.
    LONGLONG mediaStart = LONGLONG(mediaPosition_), mediaStop = LONGLONG(mediaPosition_ + frames);
    sample->SetMediaTime(&mediaStart, &mediaStop);
    sample->SetSyncPoint(TRUE);
    // Marks the first sample after a new segment or a flush; the flag is then cleared so that the
    // samples after it count as continuous.
    sample->SetDiscontinuity(discontinuity_ ? TRUE : FALSE);
    discontinuity_ = false;
    samplesSinceBase_ += frames;
    mediaPosition_ += frames;
    if (pull_) seeking_.NoteOutputPosition(mediaPosition_);
    result = output_.Deliver(sample.Get());
    // Taken with its sample; a sample refused while flushing takes it again.
    if (result == S_OK) pendingType_.reset();
    return result;
}

} // namespace velm
