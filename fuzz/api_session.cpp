// SPDX-License-Identifier: BSD-2-Clause
#include "fuzz/api_session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Plays a script of library calls against one stream, a few frame records and a misbehaving
// source, and reports each broken rule it detects through FuzzFailure. Run creates a stream, then
// takes steps until the script ends. A step picks an operation, Call finds the function's Invoke
// in kInvocations, and Check judges the answer. Source slots and the user callback can take
// further steps from the same script on the same stream, so depth_ and decoding_ tell nested calls
// from outer ones. The session also mirrors settings, rate and user data to compare with later
// answers.
ApiSession* g_session = nullptr; // the user callback has no context of its own

// Reenter and OnNotification test this before they raise depth_, so steps run at depths 0 to 3.
constexpr int kMaxDepth = 3;      // callbacks within callbacks
constexpr size_t kMaxFrames = 4;  // host-made frame records alive at once
constexpr int kMaxDecodeRun = 24; // decode calls in one operation

// What a call's entry answers when it made no call to judge (or judged the
// answer itself): no function returns a positive code.
constexpr int32_t kNotCalled = 1;

// A record whose first word is not the tag.
alignas(16) uint8_t g_notAStream[64];

// Whether the function may answer code: its row of the function list, or -1,
// which every function may return.
bool Passes(ZavFunction fn, int32_t code) {
    return RulesOf(fn).passed.Contains(code) || code == ZAV_STATUS_FAILED;
}

// The functions of the list that a script calls on the stream, in the list's
// order: creation and every function that takes a stream. The others (the
// frame records and the version) are operations of their own (Step).
struct FunctionSet {
    // Sized for the whole enumeration so that the set can be built at compile time; only the first
    // count entries are meaningful.
    ZavFunction functions[size_t(ZavFunction::Count)];
    uint32_t count;
};
constexpr FunctionSet Functions(bool withCreation) {
    FunctionSet set{};
    for (size_t i = 0; i < size_t(ZavFunction::Count); i++) {
        // The enum value doubles as the index into kFunctionRules, so the rows there have to stand
        // in the order of ZavFunction. Creation checks no handle and has to be let in by name.
        const ZavFunction fn = ZavFunction(i);
        if (kFunctionRules[i].check != HandleCheck::None ||
            (withCreation && fn == ZavFunction::zavCreateAudioStream))
            set.functions[set.count++] = fn;
    }
    return set;
}
constexpr FunctionSet kStreamFunctions = Functions(true);
constexpr FunctionSet kHandleFunctions = Functions(false); // those that check a handle

// Sums the samples so that every one of them is read.
int32_t Touch(const int16_t* samples, int32_t count) {
    // 32 bits are ample for CheckBlock's largest block: 2304 samples of magnitude 32768 add up to
    // about 75 million.
    int32_t sum = 0;
    for (int32_t i = 0; i < count; i++) sum += samples[i];
    return sum;
}

// A write to a volatile cannot be optimized away, which keeps the sample reads that lead to it in
// the program, where a memory checker can notice one outside the buffer.
volatile int32_t g_sink;

// ZAV_FUZZ_TRACE=1 in the environment lists every call with its answer, to
// follow a finding.
bool Tracing() {
    static const bool on = std::getenv("ZAV_FUZZ_TRACE") != nullptr;
    return on;
}

} // namespace

// Only one session can be alive at a time, since g_session holds a single pointer for
// OnNotification. The source gets its own context pointer and needs no global.
ApiSession::ApiSession(ByteScript& script, HostileSource& source)
    : script_(script), source_(source) {
    g_session = this;
    source_.onReenter = Reenter;
    source_.context = this;
}

// The stream goes first, while the source is still attached and g_session still set, because the
// library may call back during the destruction. After Run the script is used up, so such a
// callback takes no further step.
ApiSession::~ApiSession() {
    if (stream_ && zavDestroyAudioStream(stream_) != ZAV_STATUS_OK)
        FuzzFailure("an idle stream could not be destroyed");
    source_.attached = false;
    for (AudioFrame* f : frames_)
        if (zavDestroyAudioFrame(f) != ZAV_STATUS_OK) FuzzFailure("a frame record stayed");
    g_session = nullptr;
}

void ApiSession::Run() {
    // The first bytes of the script decide this creation. It may fail or be one of the refused
    // forms, and then the steps start with a null stream_.
    Create();
    while (!script_.Done()) Step();
}

void ApiSession::Step() {
    // The order fixes which script value means which operation, so an entry put in the middle
    // changes what stored inputs do. kOperationCount has to stay last, as it bounds the draw.
    enum {
        kCall,
        kCallWithoutHandle,
        kCreateFrame,
        kCopyFrame,
        kDestroyFrame,
        kVersion,
        kConfigureSource,
        kDamageBlock,
        kDecodeRun,
        kOperationCount
    };
    switch (script_.Below(kOperationCount)) {
    case kCall:
        // stream_ may be null here, after a failed creation or a destruction; Check then expects
        // the refusal of a null handle.
        Call(kStreamFunctions.functions[script_.Below(kStreamFunctions.count)], stream_);
        break;
    case kCallWithoutHandle: {
        // Null, or a record without the tag: refused before anything happens.
        AudioStream* fake = script_.Flag() ? reinterpret_cast<AudioStream*>(g_notAStream) : nullptr;
        Call(kHandleFunctions.functions[script_.Below(kHandleFunctions.count)], fake);
        break;
    }
    case kCreateFrame:
        Call(ZavFunction::zavCreateAudioFrame, nullptr);
        break;
    case kCopyFrame:
        Call(ZavFunction::zavCopyAudioFrame, nullptr);
        break;
    case kDestroyFrame:
        Call(ZavFunction::zavDestroyAudioFrame, nullptr);
        break;
    case kVersion:
        Call(ZavFunction::zavGetAudioLibraryVersion, nullptr);
        break;
    case kConfigureSource:
        ConfigureSource();
        break;
    case kDamageBlock:
        DamageBlock();
        break;
    case kDecodeRun: {
        // Below answers less than its argument, so a run has 1 to 24 decodes. Runs carry the
        // stream further than single calls scattered among the other operations would.
        int n = 1 + int(script_.Below(kMaxDecodeRun));
        for (int i = 0; i < n; i++) Call(ZavFunction::zavGetNextAudioFrame, stream_);
        break;
    }
    }
}

void ApiSession::Call(ZavFunction fn, AudioStream* target) {
    const bool live = target && target == stream_; // before the call, which may destroy it
    // The count is compared after the call to see whether the source itself answered busy
    // meanwhile. Like live, it is a local, so that calls nested in this one keep their own.
    const int busyBefore = source_.busyAnswers;
    const int32_t code = (this->*kInvocations[size_t(fn)])(target);
    if (code != kNotCalled) Check(fn, target, live, code, busyBefore);
}

// The answer against the function's row of the list, the handle checks and
// the busy rule: inside a callback every idle-checked function refuses the
// stream that is waiting, and outside one, -16 only comes from a source that
// said so.
void ApiSession::Check(ZavFunction fn, AudioStream* target, bool live, int32_t code,
                       int busyBefore) {
    const FunctionRules& rules = RulesOf(fn);
    if (Tracing())
        std::fprintf(stderr, "%*s%s on %s: %d\n", 2 * depth_, "", rules.name,
                     live     ? "the stream"
                     : target ? "a record without the tag"
                              : "null",
                     code);
    if (rules.check != HandleCheck::None) {
        // The handle is judged before anything else and at any depth: even inside a callback a
        // null or untagged handle has to get its own refusal and not the busy code.
        if (target == nullptr) {
            if (code != ZAV_STATUS_INVALID_ARGUMENT) FuzzFailure("a null handle was not refused");
            return;
        }
        if (!live) {
            if (code != ZAV_STATUS_INVALID_HANDLE) FuzzFailure("a record without the tag passed");
            return;
        }
    }
    if (!Passes(fn, code)) FuzzFailure("a function returned a code it does not pass on");
    // Nested steps restore depth_ before they return, so after the call it still has the value
    // that the call was made with.
    if (rules.check == HandleCheck::Idle && depth_ > 0 && code != ZAV_STATUS_BUSY)
        FuzzFailure("an idle-checked function worked from inside a callback");
    if (code == ZAV_STATUS_BUSY && depth_ == 0 && source_.busyAnswers == busyBefore)
        FuzzFailure("-16 outside any callback");
}

void ApiSession::Create() {
    // An existing stream is destroyed first, as the source serves one stream at a time. From
    // inside a callback the destruction has to be refused as busy, and the function ends there
    // with the stream kept.
    if (stream_) {
        int32_t code = zavDestroyAudioStream(stream_);
        if (depth_ > 0) {
            if (code != ZAV_STATUS_BUSY) FuzzFailure("destroyed from inside a callback");
            return;
        }
        if (code != ZAV_STATUS_OK) FuzzFailure("an idle stream could not be destroyed");
        stream_ = nullptr;
        block_ = nullptr;
        source_.attached = false;
    } else if (depth_ > 0) {
        return; // a stream made from inside a callback would be the source's second
    }
    // A low half of 1 or 2 makes a creation that must be refused and leaves the session without a
    // stream. Otherwise bit 0x10 rewinds the source and bit 0x20 asks for Table(false): 0x30 does
    // both, while 0x31 only tries the null out pointer.
    uint8_t how = script_.Byte();
    if (how % 16 == 1) {
        if (zavCreateAudioStream(nullptr, source_.Table(true)) != ZAV_STATUS_INVALID_ARGUMENT)
            FuzzFailure("creation without an out pointer");
        return;
    }
    if (how % 16 == 2) {
        AudioStream* s = reinterpret_cast<AudioStream*>(g_notAStream);
        if (zavCreateAudioStream(&s, nullptr) != ZAV_STATUS_INVALID_ARGUMENT)
            FuzzFailure("creation without a source");
        return;
    }
    if (how & 0x10) source_.Rewind();
    const AudioSource* table = source_.Table((how & 0x20) == 0);
    source_.informationCalls = 0;
    // The values that a new stream must report before anything is set. A targetRate_ of 0 means
    // that no rate has been accepted yet, and userData_ false that there is no value to expect in
    // notifications.
    compression_ = 0;
    system_ = 2;
    targetRate_ = 0;
    userData_ = false;
    // Set before the call because the library can use the source while it creates the stream;
    // taken back below if no stream came out.
    source_.attached = true;
    // Callbacks during the creation see the stream as soon as the library
    // hands it out, as a host that keeps the out variable would.
    int32_t code = zavCreateAudioStream(&stream_, table);
    // Creation passes on the first information answer as it is, whatever a
    // callback made of the source's answers meanwhile.
    int32_t firstAnswer = source_.firstInformationAnswer;
    if (Tracing()) std::fprintf(stderr, "%*screation: %d\n", 2 * depth_, "", code);
    bool listed = Passes(ZavFunction::zavCreateAudioStream, code) || code == firstAnswer;
    if (!listed) FuzzFailure("zavCreateAudioStream code");
    // Code 0 and a non-null stream_ must come together, so both a success without a stream and an
    // error that leaves one behind are caught.
    if ((code == 0) != (stream_ != nullptr)) FuzzFailure("zavCreateAudioStream out value");
    if (!stream_) source_.attached = false;
}

void ApiSession::CheckBlock(const AudioFrame* frame) const {
    if (frame->channels != 1 && frame->channels != 2) FuzzFailure("block channels");
    int32_t n = frame->samplesPerChannel;
    if (n != 384 && n != 576 && n != 1152) FuzzFailure("block length");
    if (frame->bitRate <= 0 || frame->sampleRate < 8000 || frame->sampleRate > 48000)
        FuzzFailure("block rates");
    g_sink = Touch(frame->samples, n * frame->channels);
}

// A record of the host's, the stream's own, or a damaged copy of one of them
// whose sample pointer still leads to a real buffer (or is null). The
// stream's own record is written only between calls: during a decode it is
// the decoder's working record.
AudioFrame* ApiSession::SomeFrame(bool written) {
    // Static because its address is returned. There is just one, so a second call may rewrite the
    // record that an earlier call gave out.
    static AudioFrame damaged;
    uint32_t pick = script_.Below(4);
    // Picks 0 and 1 fall through to the damaged record when theirs is not available: no block
    // decoded yet, the stream's record wanted for writing inside a callback, or no host record
    // alive. Pick 3 always ends there.
    if (pick == 0 && block_ && !(written && depth_ > 0)) return block_;
    if (pick == 1 && !frames_.empty()) return frames_[script_.Below(uint32_t(frames_.size()))];
    if (pick == 2) return nullptr;
    damaged = block_ ? *block_ : AudioFrame{};
    static const int32_t kChannels[] = {0, 1, 2, 3, -1, INT32_MIN, INT32_MAX};
    static const int32_t kCounts[] = {0,    1,     383,   384,   576,       1152,
                                      3457, 10240, 15360, 15361, 30720,     30721,
                                      -1,   -1152, 65535, 65536, INT32_MIN, INT32_MAX};
    damaged.channels = script_.Int32(kChannels, sizeof kChannels / sizeof(int32_t));
    damaged.samplesPerChannel = script_.Int32(kCounts, sizeof kCounts / sizeof(int32_t));
    damaged.sampleRate = int32_t(script_.Word());
    // The second flag is drawn only if the first choice was not taken. When neither applies, the
    // pointer copied from block_ stays, or null if there is no block.
    if (!frames_.empty() && script_.Flag())
        damaged.samples = frames_[0]->samples;
    else if (script_.Flag())
        damaged.samples = nullptr;
    return &damaged;
}

// The calls, one for each function of zav_functions.h. Each makes its call
// with arguments from the script, checks what is particular to the function
// and returns the answer, which Call checks against the function's row; or
// kNotCalled.

template <ZavFunction F> int32_t ApiSession::Invoke(AudioStream*) {
    // The condition depends on F, so it fails only when this primary template is instantiated,
    // which happens when kInvocations takes the address of a function that has no specialization.
    static_assert(F != F, "every function of zav_functions.h has its call here");
    return kNotCalled;
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavCreateAudioStream>(AudioStream*) {
    // Create draws its own arguments and judges its own answers, hence kNotCalled, which keeps
    // Call from checking a second time.
    Create();
    return kNotCalled;
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavDestroyAudioStream>(AudioStream* target) {
    const int32_t code = zavDestroyAudioStream(target);
    if (code == ZAV_STATUS_OK && depth_ > 0) FuzzFailure("destroyed from inside a callback");
    // The record behind block_ belonged to the stream, so both pointers are dropped together.
    // Later steps pass a null handle until a new creation succeeds.
    if (code == ZAV_STATUS_OK) {
        if (target != stream_) FuzzFailure("destroyed what is not a stream");
        stream_ = nullptr;
        block_ = nullptr;
        source_.attached = false;
    }
    return code;
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavConnectAudioStream>(AudioStream* target) {
    return zavConnectAudioStream(target);
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavDisconnectAudioStream>(AudioStream* target) {
    return zavDisconnectAudioStream(target);
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavGetNextAudioFrame>(AudioStream* target) {
    AudioFrame* frame = nullptr;
    // A count and not a flag: a decode tried from inside a callback returns while the outer one is
    // still at work, and OnNotification must go on seeing that one.
    decoding_++;
    // One byte value in 256 passes a null out pointer. A success would then fail the test of frame
    // below.
    const int32_t code = zavGetNextAudioFrame(target, script_.Byte() == 0xFF ? nullptr : &frame);
    decoding_--;
    if (code != ZAV_STATUS_OK) {
        if (frame) FuzzFailure("a failed decode handed out a block");
        return code;
    }
    // A stream hands out the same record for its whole life. The first successful decode sets
    // block_, and each later one has to return that address.
    if (!frame || (block_ && frame != block_)) FuzzFailure("the decode handed out another record");
    block_ = frame;
    CheckBlock(frame);
    return code;
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavGetAudioStreamInfo>(AudioStream* target) {
    AudioStreamInfo info;
    return zavGetAudioStreamInfo(target, script_.Flag() ? &info : nullptr);
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavGetAudioStreamInfo2>(AudioStream* target) {
    AudioStreamInfo2 info;
    const int32_t code = zavGetAudioStreamInfo2(target, script_.Flag() ? &info : nullptr);
    if (code == 0 && info.layerCode != 0 && (info.layerCode < 1 || info.layerCode > 3))
        FuzzFailure("zavGetAudioStreamInfo2 layer code");
    return code;
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavTestAudioStream>(AudioStream* target) {
    AudioSourceStreamEntry entries[8] = {};
    AudioSourceInfo info{};
    // Below(9) gives 0 to 8, so the capacity stated never exceeds the array, and a write past it
    // is the library's doing.
    info.capacity = info.entryCount = int32_t(script_.Below(9));
    info.entries = entries;
    return zavTestAudioStream(target, script_.Flag() ? &info : nullptr);
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavSetActiveAudioLayer>(AudioStream* target) {
    static const int32_t kIdentifiers[] = {444, 445,   446, 447,  448,  449,  0x1D0,     479,
                                           480, 0x1E0, 0,   -448, 0xBD, 0xC0, INT32_MIN, INT32_MAX};
    const int32_t identifier = script_.Int32(kIdentifiers, sizeof kIdentifiers / sizeof(int32_t));
    const int requests = source_.requests;
    const int32_t code = zavSetActiveAudioLayer(target, identifier);
    // Two separate ranges are accepted, 445 and 448 to 479. The table has the neighbours of each
    // border: 444, 446, 447 and 480 have to be refused, and without a request to the source, which
    // the count taken before the call shows.
    const bool selectable = identifier == 445 || (identifier >= 448 && identifier <= 479);
    if (target == stream_ && stream_ && depth_ == 0 && !selectable &&
        (code != ZAV_STATUS_INVALID_ARGUMENT || source_.requests != requests))
        FuzzFailure("an identifier outside the accepted set reached the source");
    return code;
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavGetActiveAudioLayer>(AudioStream* target) {
    int32_t value = 0;
    return zavGetActiveAudioLayer(target, script_.Flag() ? &value : nullptr);
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavSetRateAudioPosition>(AudioStream* target) {
    return zavSetRateAudioPosition(target, script_.Double());
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavSetTimeAudioPosition>(AudioStream* target) {
    return zavSetTimeAudioPosition(target, script_.Double());
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavSetAbsAudioPosition>(AudioStream* target) {
    AudioAbsPosition p;
    for (int32_t& w : p.words) w = int32_t(script_.Word());
    return zavSetAbsAudioPosition(target, p);
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavGetRateAudioPosition>(AudioStream* target) {
    double position = 0.0;
    return zavGetRateAudioPosition(target, script_.Flag() ? &position : nullptr);
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavGetTimeAudioPosition>(AudioStream* target) {
    double position = 0.0;
    return zavGetTimeAudioPosition(target, script_.Flag() ? &position : nullptr);
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavGetAbsAudioPosition>(AudioStream* target) {
    AudioAbsPosition p;
    return zavGetAbsAudioPosition(target, script_.Flag() ? &p : nullptr);
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavCreateAudioFrame>(AudioStream*) {
    // At the limit no call is made and there is no answer to judge; a destroy step makes room
    // again.
    if (frames_.size() >= kMaxFrames) return kNotCalled;
    AudioFrame* f = nullptr;
    const int32_t code = zavCreateAudioFrame(script_.Flag() ? &f : nullptr);
    if (code == 0 && !f) FuzzFailure("zavCreateAudioFrame gave no record");
    // Kept whatever the code says, so that a later step or the destructor destroys it.
    if (f) frames_.push_back(f);
    return code;
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavCopyAudioFrame>(AudioStream*) {
    static AudioFrame from, to; // copies of the chosen records as they were
    AudioFrame* source = SomeFrame(false);
    AudioFrame* destination = SomeFrame(true);
    // The snapshots wait until both records are chosen, because both picks may be the one damaged
    // record, and the second pick then rewrites what the first one returned.
    if (source) from = *source;
    if (destination) to = *destination;
    const int32_t code = zavCopyAudioFrame(source, destination);
    if (!source || !destination) {
        if (code != ZAV_STATUS_INVALID_ARGUMENT) FuzzFailure("zavCopyAudioFrame of null");
        return code;
    }
    if (code != ZAV_STATUS_OK) {
        // A refusal must come before any write, so the whole record is compared with its snapshot.
        if (std::memcmp(destination, &to, sizeof to) != 0)
            FuzzFailure("a refused copy changed the destination");
        return code;
    }
    // The samples are to be copied into the destination's own buffer. If the pointer were copied
    // instead, two records would share one buffer.
    if (destination->samples != to.samples) FuzzFailure("the copy replaced the sample buffer");
    // The product is formed in 64 bits, as the table has fields such as 2 channels of INT32_MAX
    // samples, which would overflow 32 bits and could pass the capacity test.
    int64_t values = int64_t(from.channels) * from.samplesPerChannel;
    if (from.channels < 1 || from.channels > 2 || from.samplesPerChannel < 0 ||
        values > ZAV_FRAME_CAPACITY)
        FuzzFailure("zavCopyAudioFrame took a record that cannot be true");
    if (destination->channels != from.channels ||
        destination->samplesPerChannel != from.samplesPerChannel)
        FuzzFailure("zavCopyAudioFrame fields");
    if (values > 0) g_sink = Touch(destination->samples, int32_t(values));
    return code;
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavDestroyAudioFrame>(AudioStream*) {
    if (frames_.empty()) {
        const int32_t code = zavDestroyAudioFrame(nullptr);
        if (code != ZAV_STATUS_INVALID_ARGUMENT) FuzzFailure("zavDestroyAudioFrame(null)");
        return code;
    }
    const size_t i = script_.Below(uint32_t(frames_.size()));
    const int32_t code = zavDestroyAudioFrame(frames_[i]);
    if (code != ZAV_STATUS_OK) FuzzFailure("zavDestroyAudioFrame");
    // Taken off the list so that the destructor does not destroy it a second time.
    frames_.erase(frames_.begin() + long(i));
    return code;
}

template <>
int32_t ApiSession::Invoke<ZavFunction::zavInitAudioFrameConversion>(AudioStream* target) {
    static const int32_t kRates[] = {INT32_MIN, -48000, -1,    0,     1,     2,
                                     7999,      8000,   11025, 16000, 22050, 32000,
                                     44100,     47999,  48000, 48001, 96000, INT32_MAX};
    const int32_t rate = script_.Int32(kRates, sizeof kRates / sizeof(int32_t));
    const int32_t code = zavInitAudioFrameConversion(target, rate);
    // Only a live stream outside any callback is judged here; other calls are left to Check and
    // its handle and busy rules.
    if (target == stream_ && stream_ && depth_ == 0) {
        // Any positive rate up to 48000 counts, not just the usual ones: 1 and 7999 are accepted,
        // 0 and 48001 refused. A refused rate leaves targetRate_ alone, so converted blocks are
        // still expected at the earlier one.
        const bool accepted = rate > 0 && rate <= 48000;
        if (code != (accepted ? 0 : ZAV_STATUS_INVALID_ARGUMENT))
            FuzzFailure("zavInitAudioFrameConversion judged the rate wrongly");
        if (accepted) targetRate_ = rate;
    }
    return code;
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavConvertAudioFrame>(AudioStream* target) {
    // Chosen as a record to be written, so inside a callback the stream's own is not handed over.
    AudioFrame* frame = SomeFrame(true);
    const int32_t code = zavConvertAudioFrame(target, frame);
    if (code != ZAV_STATUS_OK) return code;
    if (!frame) FuzzFailure("a conversion without a record succeeded");
    int64_t values = int64_t(frame->channels) * frame->samplesPerChannel;
    if (frame->channels < 1 || frame->channels > 2 || frame->samplesPerChannel < 0 ||
        values > ZAV_FRAME_CAPACITY)
        FuzzFailure("a conversion made more than the buffer holds");
    // Until a rate has been accepted targetRate_ is 0 and there is nothing to compare with.
    if (targetRate_ != 0 && frame->sampleRate != targetRate_)
        FuzzFailure("a converted block does not carry the target rate");
    // The stream's buffer holds the converted block (reachable once a decode
    // has handed out the record).
    if (block_) g_sink = Touch(block_->samples, int32_t(values));
    return code;
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavSetUserAudioCallback>(AudioStream* target) {
    const bool live = target && target == stream_;
    AudioUserCallback fn = script_.Flag() ? OnNotification : nullptr;
    const int32_t data = int32_t(script_.Word());
    const int32_t code = zavSetUserAudioCallback(target, fn, data);
    // Stored whenever the handle check passes, whatever the source says (or
    // throws).
    if (live && code != ZAV_STATUS_BUSY) {
        // From now on OnNotification compares the value that each notification carries with this
        // one.
        userData_ = true;
        userDataValue_ = data;
    }
    return code;
}

// A setting's set: the values it accepts are stored, and read back below.
int32_t ApiSession::SetSetting(AudioStream* target, int32_t (*set)(AudioStream*, int32_t),
                               const char* name, const int32_t* values, size_t count,
                               bool (*accepts)(int32_t), int32_t* stored) {
    const int32_t value = script_.Int32(values, count);
    const int32_t code = set(target, value);
    if (target == stream_ && stream_ && depth_ == 0) {
        if (code != (accepts(value) ? 0 : ZAV_STATUS_INVALID_ARGUMENT)) FuzzFailure(name);
        // A refused value leaves the mirror as it was, so the next get also proves that the
        // library kept the old one: after 2 is stored for the compression, a refused 3 must still
        // read back as 2.
        if (accepts(value)) *stored = value;
    }
    return code;
}

// A setting's get: the value as last stored.
int32_t ApiSession::GetSetting(AudioStream* target, int32_t (*get)(AudioStream*, int32_t*),
                               const char* name, int32_t stored) {
    int32_t value = 0;
    const bool out = script_.Flag();
    const int32_t code = get(target, out ? &value : nullptr);
    // There is no depth test as in SetSetting: on a live stream the get has to give the stored
    // value from inside a callback too.
    if (target == stream_ && stream_ && out && (code != 0 || value != stored)) FuzzFailure(name);
    return code;
}

template <>
int32_t ApiSession::Invoke<ZavFunction::zavSetAudioSP_DynRangeCompression>(AudioStream* target) {
    static const int32_t kValues[] = {-1, 0, 1, 2, 3, INT32_MIN, INT32_MAX};
    return SetSetting(
        target, zavSetAudioSP_DynRangeCompression,
        "zavSetAudioSP_DynRangeCompression judged the value wrongly", kValues,
        sizeof kValues / sizeof(int32_t), [](int32_t v) { return v >= 0 && v <= 2; },
        &compression_);
}

template <>
int32_t ApiSession::Invoke<ZavFunction::zavGetAudioSP_DynRangeCompression>(AudioStream* target) {
    return GetSetting(target, zavGetAudioSP_DynRangeCompression,
                      "zavGetAudioSP_DynRangeCompression", compression_);
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavSetAudioSP_System>(AudioStream* target) {
    static const int32_t kValues[] = {-1, 0, 1, 2, 3, 4, 5, 6, INT32_MIN, INT32_MAX};
    // The accepted values have a gap: 4 lies between 3 and 5 and must be refused, so a plain range
    // test would not do.
    return SetSetting(
        target, zavSetAudioSP_System, "zavSetAudioSP_System judged the value wrongly", kValues,
        sizeof kValues / sizeof(int32_t),
        [](int32_t v) { return v == 1 || v == 2 || v == 3 || v == 5; }, &system_);
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavGetAudioSP_System>(AudioStream* target) {
    return GetSetting(target, zavGetAudioSP_System, "zavGetAudioSP_System", system_);
}

template <>
int32_t ApiSession::Invoke<ZavFunction::zavSetAudioSP_PseudoSurround>(AudioStream* target) {
    static const int32_t kValues[] = {-1, 0, 1, 2, INT32_MIN, INT32_MAX};
    const int32_t value = script_.Int32(kValues, sizeof kValues / sizeof(int32_t));
    const int32_t code = zavSetAudioSP_PseudoSurround(target, value);
    // Neither answer is a success: 0 and 1 get -8 and other values -7. Nothing is stored, so there
    // is no mirror to keep.
    if (target == stream_ && stream_ && depth_ == 0 && code != (value == 0 || value == 1 ? -8 : -7))
        FuzzFailure("zavSetAudioSP_PseudoSurround");
    return code;
}

// The surround getters answer -8 and leave the out value as it was.
int32_t ApiSession::GetUnimplemented(AudioStream* target, int32_t (*get)(AudioStream*, int32_t*),
                                     const char* name) {
    // A marker that a getter is unlikely to write by chance; starting from 0 would hide a getter
    // that stores 0.
    int32_t value = 0x5EED;
    const int32_t code = get(target, script_.Flag() ? &value : nullptr);
    if (value != 0x5EED) FuzzFailure(name);
    return code;
}

template <>
int32_t ApiSession::Invoke<ZavFunction::zavGetAudioSP_PseudoSurround>(AudioStream* target) {
    return GetUnimplemented(target, zavGetAudioSP_PseudoSurround,
                            "zavGetAudioSP_PseudoSurround wrote its out value");
}

template <>
int32_t ApiSession::Invoke<ZavFunction::zavSetAudioSP_SurroundType>(AudioStream* target) {
    return zavSetAudioSP_SurroundType(target, int32_t(script_.Word()));
}

template <>
int32_t ApiSession::Invoke<ZavFunction::zavGetAudioSP_SurroundType>(AudioStream* target) {
    return GetUnimplemented(target, zavGetAudioSP_SurroundType,
                            "zavGetAudioSP_SurroundType wrote its out value");
}

template <> int32_t ApiSession::Invoke<ZavFunction::zavGetAudioLibraryVersion>(AudioStream*) {
    const AudioLibraryVersion* v = nullptr;
    if (zavGetAudioLibraryVersion(nullptr) != ZAV_STATUS_INVALID_ARGUMENT)
        FuzzFailure("zavGetAudioLibraryVersion(null)");
    const int32_t code = zavGetAudioLibraryVersion(&v);
    // The version numbers are fixed here, so a library with others fails until this line is
    // changed along with it. Of the two strings only the lengths are compared.
    if (code != ZAV_STATUS_OK || !v || v->major != 1 || v->minor != 75 ||
        std::strlen(v->buildDate) != 11 || std::strlen(v->buildVariant) != 2)
        FuzzFailure("zavGetAudioLibraryVersion");
    return code;
}

// Built from the list itself: a function added to it has no call until one
// is written above.
const ApiSession::Invocation ApiSession::kInvocations[] = {
#define ZAV_FUNCTION(name, parameters, bytes, check, type, codes)                                  \
    &ApiSession::Invoke<ZavFunction::name>,
#include "audio/interface/zav_functions.h"
#undef ZAV_FUNCTION
};

// Between calls the host may scribble over the stream's record (all but its
// sample pointer); the next decode writes it afresh.
void ApiSession::DamageBlock() {
    if (!block_ || depth_ > 0) return;
    static const int32_t kValues[] = {0,      1,     2,    3,         -1,       384,
                                      576,    1152,  3457, 15360,     30720,    30721,
                                      -44100, 44100, 8000, INT32_MIN, INT32_MAX};
    // One table serves four integer fields, so a value that is ordinary for one of them, such as
    // 44100, is nonsense in another.
    constexpr size_t kCount = sizeof kValues / sizeof(int32_t);
    switch (script_.Below(6)) {
    case 0:
        block_->channels = script_.Int32(kValues, kCount);
        break;
    case 1:
        block_->samplesPerChannel = script_.Int32(kValues, kCount);
        break;
    case 2:
        block_->sampleRate = script_.Int32(kValues, kCount);
        break;
    case 3:
        block_->bitRate = script_.Int32(kValues, kCount);
        break;
    case 4:
        block_->timePosition = script_.Double();
        break;
    default:
        block_->ratePosition = script_.Double();
        break;
    }
}

void ApiSession::ConfigureSource() {
    HostileSource& s = source_;
    // Each call changes one group of settings and leaves the others, so faults pile up in the
    // course of a script. The bound has to match the cases: 0 to 10 and the default make 12.
    switch (script_.Below(12)) {
    case 0:
        s.answer[script_.Below(HostileSource::kSlotCount)] = AnyAnswer(script_);
        break;
    case 1:
        s.claim = HostileSource::Claim(script_.Below(HostileSource::kClaimCount));
        break;
    case 2: {
        static const int32_t kSizes[] = {1, 4, 97, 417, 1000, 2048, 4096, 32767, 32768};
        s.deliverySizes.clear();
        // Draws 0 to 3 sizes, so the list may also stay empty.
        for (uint32_t n = script_.Below(4); n > 0; n--)
            s.deliverySizes.push_back(script_.Int32(kSizes, sizeof kSizes / sizeof(int32_t)));
        break;
    }
    case 3: {
        static const int32_t kTypes[] = {1, 0, 2, -1};
        s.streamType = script_.Int32(kTypes, 4);
        break;
    }
    case 4: {
        static const int32_t kIdentifiers[] = {0x1C0, 0x1C1, 0x1DF, 0x1BD, 0x1E0, 0, -1};
        static const int32_t kClaims[] = {-1, 0, 1, 31, 32, 33, INT32_MAX, INT32_MIN};
        s.entries.clear();
        for (uint32_t n = script_.Below(6); n > 0; n--)
            s.entries.push_back({script_.Int32(kIdentifiers, 7), int32_t(script_.Word()),
                                 int32_t(script_.Below(4))});
        // Drawn apart from the entries made above, so the count claimed can be too large, too
        // small or negative compared with the list.
        s.claimedEntries = script_.Int32(kClaims, 8);
        break;
    }
    case 5: {
        static const int32_t kIdentifiers[] = {0, 0x1C0, 0x1DF, 0x1BD, 0x1E0, INT32_MIN};
        s.selectLeaves = script_.Int32(kIdentifiers, 6);
        // A separate draw from selectLeaves, so that the source can name another stream in a query
        // than the one left by a selection.
        s.queryAnswers = script_.Int32(kIdentifiers, 6);
        break;
    }
    case 6:
        s.reportRate = script_.Flag();
        s.rateValue = script_.Double();
        break;
    case 7:
        s.reportTime = script_.Flag();
        s.timeValue = script_.Double();
        break;
    case 8:
        // A toggle: drawing the same slot again switches its re-entry off.
        s.reenter[script_.Below(HostileSource::kSlotCount)] ^= true;
        break;
    case 9:
        userReenters_ = !userReenters_;
        break;
    case 10:
        s.throws[script_.Below(HostileSource::kSlotCount)] ^= true;
        break;
    default:
        userThrows_ = !userThrows_;
        break;
    }
}

// From inside a source slot: one more step of the script, on the same stream.
void ApiSession::Reenter(void* context, HostileSource::Slot) {
    ApiSession* s = static_cast<ApiSession*>(context);
    // The script is shared with the outer steps and may run out in the middle of a call; the
    // callback then takes no step.
    if (s->depth_ >= kMaxDepth || s->script_.Done()) return;
    // Raised before the step so that Check demands the busy answer from idle-checked functions,
    // and lowered afterwards for the outer call's own check.
    s->depth_++;
    s->Step();
    s->depth_--;
}

int32_t ZAV_CALL ApiSession::OnNotification(AudioNotification* n) {
    ApiSession* s = g_session;
    // decoding_ is above 0 only while zavGetNextAudioFrame runs, so a notification during any
    // other call, or with no session alive, is an error.
    if (!s || s->decoding_ == 0) FuzzFailure("a notification outside a decode");
    if (n->kind != ZAV_NOTIFY_HEADER && n->kind != ZAV_NOTIFY_DECODED)
        FuzzFailure("notification kind");
    if (!n->header || n->header->layerCode > 3) FuzzFailure("notification header");
    if (s->userData_ && n->userData != s->userDataValue_) FuzzFailure("notification user data");
    if (n->kind == ZAV_NOTIFY_DECODED) {
        if (!n->layer1 || !n->layer2 || !n->layer3 || n->word5) FuzzFailure("notification records");
        // Reads one element well inside each layer's record, and the volatile sink keeps the
        // reads, so that a pointer to a record that is too short or already freed can show up.
        g_sink = n->layer1->allocation[1][31] + n->layer2->scaleIndex[2][1][31] +
                 n->layer3->scalefactors[3][63];
    }
    if (s->userReenters_ && s->depth_ < kMaxDepth && !s->script_.Done()) {
        s->depth_++;
        s->Step();
        s->depth_--;
    }
    // Thrown only after depth_ is lowered again, so the unwinding cannot leave it too high. The
    // decode has to turn the exception into a code: if it passed through, the matching decoding_--
    // in Invoke would be skipped.
    if (s->userThrows_) throw HostileSource::Thrown{};
    return 0;
}
