// SPDX-License-Identifier: BSD-2-Clause
#include "fuzz/api_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Drives the exported audio functions from a byte script and reports any answer that breaks the
// rules kept here. Run creates a stream, then Step takes one operation after another: a call on a
// good or bad handle, work on frame records, a change to the source or a run of decodes. Check
// compares the codes with kExpected, while compression_, system_, targetRate_ and userDataValue_
// record what the stream should hold. The source and the user callback can enter Step again, and
// depth_ counts that nesting, which changes the answers expected.
ApiSession* g_session = nullptr; // the user callback has no context of its own

// Reenter and OnNotification both stop at this depth, which bounds the recursion whatever the
// script says.
constexpr int kMaxDepth = 3;      // callbacks within callbacks
constexpr size_t kMaxFrames = 4;  // host-made frame records alive at once
constexpr int kMaxDecodeRun = 24; // decode calls in one operation

// What a function asks of its handle: None for creation, which takes no stream; Plain for a check
// that also passes inside a callback; Idle for one that refuses a stream in the middle of a call
// with -16.
enum class HandleCheck { None, Plain, Idle };

// A record whose first word is not the tag.
alignas(16) uint8_t g_notAStream[64];

bool In(int32_t code, std::initializer_list<int32_t> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Sums the samples so that every one of them is read.
int32_t Touch(const int16_t* samples, int32_t count) {
    // The sum cannot overflow for a decoded block: 1152 samples in two channels reach at most 2304
    // * 32768 = 75497472.
    int32_t sum = 0;
    for (int32_t i = 0; i < count; i++) sum += samples[i];
    return sum;
}

// A volatile store has to be carried out, so the compiler cannot drop the sums and with them the
// reads of the samples.
volatile int32_t g_sink;

// ZAV_FUZZ_TRACE=1 in the environment lists every call with its answer, to
// follow a finding.
bool Tracing() {
    // The variable is looked up once, on the first call; its presence decides, not its value.
    static const bool on = std::getenv("ZAV_FUZZ_TRACE") != nullptr;
    return on;
}

} // namespace

// The exported functions that take a stream, and creation.
enum class ApiSession::Fn {
    // The numbers index kExpected, so a function added here needs its entry at the same place
    // there. Create must stay first: the calls without a handle begin at 1 to leave it out.
    Create,
    Destroy,
    Connect,
    Disconnect,
    GetNextFrame,
    GetInfo,
    GetInfo2,
    Test,
    SetActiveLayer,
    GetActiveLayer,
    SetRate,
    SetTime,
    SetAbs,
    GetRate,
    GetTime,
    GetAbs,
    InitConversion,
    Convert,
    SetUserCallback,
    SetCompression,
    GetCompression,
    SetSystem,
    GetSystem,
    SetPseudoSurround,
    GetPseudoSurround,
    SetSurroundType,
    GetSurroundType,
    Count
};

namespace {

// What each function may answer besides -1 (any code it does not pass on)
// and the handle check's codes -7, -15 and -16, in the order of Fn.
// clang-format off
const struct {
    // Check reads this to decide whether a null handle must be refused and whether the function
    // may work from inside a callback.
    HandleCheck check;
    std::initializer_list<int32_t> codes;
} kExpected[] = {
    {HandleCheck::None,  {0, -1, -2, -3, -6, -7, -14, -19}}, // and the first information answer
    {HandleCheck::Idle,  {0}},
    {HandleCheck::Idle,  {0, -1004}},
    {HandleCheck::Idle,  {0}},
    {HandleCheck::Idle,  {0, -14, -20}},
    {HandleCheck::Idle,  {0, -14}},
    {HandleCheck::Idle,  {0, -14}},
    {HandleCheck::Plain, {0, -1009}},
    {HandleCheck::Idle,  {0, -19}},
    {HandleCheck::Plain, {0}},
    {HandleCheck::Idle,  {0, -3, -14, -1001}},
    {HandleCheck::Idle,  {0, -3, -14, -1001}},
    {HandleCheck::Idle,  {0, -3, -14, -1001}},
    {HandleCheck::Idle,  {0, -3, -14, -1002}},
    {HandleCheck::Plain, {0, -3, -14, -1002}},
    {HandleCheck::Idle,  {0, -14, -1002}},
    {HandleCheck::Idle,  {0}},
    {HandleCheck::Idle,  {0, -19}},
    {HandleCheck::Idle,  {0, -14}},
    {HandleCheck::Idle,  {0}},
    {HandleCheck::Plain, {0}},
    {HandleCheck::Idle,  {0}},
    {HandleCheck::Plain, {0}},
    {HandleCheck::Idle,  {-8}},
    {HandleCheck::Plain, {-8}},
    {HandleCheck::Idle,  {-8}},
    {HandleCheck::Plain, {-8}},
};
// clang-format on
static_assert(sizeof kExpected / sizeof kExpected[0] == size_t(ApiSession::Fn::Count),
              "one entry per function");

} // namespace

ApiSession::ApiSession(ByteScript& script, HostileSource& source)
    : script_(script), source_(source) {
    // The global and the source's hooks now point at this object, so one session may live at a
    // time, and the source has to outlive it because the destructor still writes to it.
    g_session = this;
    source_.onReenter = Reenter;
    source_.context = this;
}

ApiSession::~ApiSession() {
    if (stream_ && zavDestroyAudioStream(stream_) != ZAV_STATUS_OK)
        FuzzFailure("an idle stream could not be destroyed");
    // Cleared after the stream is gone, so the source counts as attached for the whole of the
    // destroy call.
    source_.attached = false;
    for (AudioFrame* f : frames_)
        if (zavDestroyAudioFrame(f) != ZAV_STATUS_OK) FuzzFailure("a frame record stayed");
    g_session = nullptr;
}

void ApiSession::Run() {
    // Creation may leave stream_ null. The steps after it then pass a null handle, which Check
    // expects to be refused.
    Create();
    while (!script_.Done()) Step();
}

void ApiSession::Step() {
    // The script picks operations by number, so changing the order changes what a saved input
    // does. kOperationCount has to stay last.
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
        Call(Fn(script_.Below(uint32_t(Fn::Count))), stream_);
        break;
    case kCallWithoutHandle: {
        // Null, or a record without the tag: refused before anything happens.
        AudioStream* fake = script_.Flag() ? reinterpret_cast<AudioStream*>(g_notAStream) : nullptr;
        // Count is 27, so this gives 1 to 26, which is every function but Create.
        Fn fn = Fn(1 + script_.Below(uint32_t(Fn::Count) - 1));
        Call(fn, fake);
        break;
    }
    case kCreateFrame: {
        // At the limit the step ends without creating anything.
        if (frames_.size() >= kMaxFrames) break;
        AudioFrame* f = nullptr;
        int32_t code = zavCreateAudioFrame(script_.Flag() ? &f : nullptr);
        if (!In(code, {0, -2, -7})) FuzzFailure("zavCreateAudioFrame code");
        // This also catches success for a null out pointer, since f then stays null.
        if (code == 0 && !f) FuzzFailure("zavCreateAudioFrame gave no record");
        // The record is kept in frames_, from where a later step or the destructor destroys it.
        if (f) frames_.push_back(f);
        break;
    }
    case kCopyFrame:
        CopyFrame();
        break;
    case kDestroyFrame: {
        // With no record to destroy, the step tries the null argument instead.
        if (frames_.empty()) {
            if (zavDestroyAudioFrame(nullptr) != ZAV_STATUS_INVALID_ARGUMENT)
                FuzzFailure("zavDestroyAudioFrame(null)");
            break;
        }
        size_t i = script_.Below(uint32_t(frames_.size()));
        if (zavDestroyAudioFrame(frames_[i]) != ZAV_STATUS_OK) FuzzFailure("zavDestroyAudioFrame");
        // The pointer leaves the list at once; otherwise SomeFrame could hand out a destroyed
        // record, and the destructor would destroy it again.
        frames_.erase(frames_.begin() + long(i));
        break;
    }
    case kVersion: {
        const AudioLibraryVersion* v = nullptr;
        if (zavGetAudioLibraryVersion(nullptr) != ZAV_STATUS_INVALID_ARGUMENT)
            FuzzFailure("zavGetAudioLibraryVersion(null)");
        if (zavGetAudioLibraryVersion(&v) != ZAV_STATUS_OK || !v || v->major != 1 ||
            v->minor != 75 || std::strlen(v->buildDate) != 11 || std::strlen(v->buildVariant) != 2)
            FuzzFailure("zavGetAudioLibraryVersion");
        break;
    }
    case kConfigureSource:
        ConfigureSource();
        break;
    case kDamageBlock:
        DamageBlock();
        break;
    case kDecodeRun: {
        // Gives 1 to 24 decodes, each of which draws its own byte from the script.
        int n = 1 + int(script_.Below(kMaxDecodeRun));
        for (int i = 0; i < n; i++) Decode(stream_);
        break;
    }
    }
}

// One call of fn on target with arguments from the script.
void ApiSession::Call(Fn fn, AudioStream* target) {
    if (size_t(fn) >= size_t(Fn::Count)) return;
    const bool live = target && target == stream_; // before the call, which may destroy it
    // Check compares this with the count after the call, to tell a -16 that came from the source
    // from one that the library made up.
    int busyBefore = source_.busyAnswers;
    int32_t code = 0;
    int32_t value = 0;
    double position = 0.0;
    switch (fn) {
    case Fn::Create:
        // Create, Decode and Convert judge their own answers, so these cases return without
        // reaching the Check below.
        Create();
        return;
    case Fn::Destroy:
        code = zavDestroyAudioStream(target);
        // Every source slot or notification that reaches this point runs inside a library call on
        // the stream, so success here would pull the stream from under that call.
        if (code == ZAV_STATUS_OK && depth_ > 0) FuzzFailure("destroyed from inside a callback");
        if (code == ZAV_STATUS_OK) {
            if (target != stream_) FuzzFailure("destroyed what is not a stream");
            stream_ = nullptr;
            // The block is the stream's own record and goes with it; a pointer kept here would
            // dangle.
            block_ = nullptr;
            source_.attached = false;
        }
        break;
    case Fn::Connect:
        code = zavConnectAudioStream(target);
        break;
    case Fn::Disconnect:
        code = zavDisconnectAudioStream(target);
        break;
    case Fn::GetNextFrame:
        Decode(target);
        return;
    case Fn::GetInfo: {
        AudioStreamInfo info;
        code = zavGetAudioStreamInfo(target, script_.Flag() ? &info : nullptr);
        break;
    }
    case Fn::GetInfo2: {
        AudioStreamInfo2 info;
        code = zavGetAudioStreamInfo2(target, script_.Flag() ? &info : nullptr);
        // Zero passes as a layer code of its own; any other has to be 1, 2 or 3.
        if (code == 0 && info.layerCode != 0 && (info.layerCode < 1 || info.layerCode > 3))
            FuzzFailure("zavGetAudioStreamInfo2 layer code");
        break;
    }
    case Fn::Test: {
        AudioSourceStreamEntry entries[8] = {};
        AudioSourceInfo info{};
        // Below(9) gives 0 to 8, so the claimed capacity does not exceed the eight entries, and an
        // empty list is tried as well.
        info.capacity = info.entryCount = int32_t(script_.Below(9));
        info.entries = entries;
        code = zavTestAudioStream(target, script_.Flag() ? &info : nullptr);
        break;
    }
    case Fn::SetActiveLayer: {
        // Holds the values on both sides of the limits tested below: 444 to 446 around 445, then
        // 447 and 448, 479 and 480. 0x1D0 is 464, inside the range, and 0x1E0 is 480, just outside
        // it.
        static const int32_t kIdentifiers[] = {444,   445,  446,       447,      448, 449,
                                               0x1D0, 479,  480,       0x1E0,    0,   -448,
                                               0xBD,  0xC0, INT32_MIN, INT32_MAX};
        int32_t identifier = script_.Int32(kIdentifiers, sizeof kIdentifiers / sizeof(int32_t));
        // An unchanged count after the call shows that the library refused the identifier by
        // itself, without asking the source.
        int requests = source_.requests;
        code = zavSetActiveAudioLayer(target, identifier);
        bool selectable = identifier == 445 || (identifier >= 448 && identifier <= 479);
        // Judged at depth 0 only, because inside a callback the busy check answers before the
        // identifier is looked at.
        if (target == stream_ && stream_ && depth_ == 0 && !selectable &&
            (code != ZAV_STATUS_INVALID_ARGUMENT || source_.requests != requests))
            FuzzFailure("an identifier outside the accepted set reached the source");
        break;
    }
    case Fn::GetActiveLayer:
        code = zavGetActiveAudioLayer(target, script_.Flag() ? &value : nullptr);
        break;
    case Fn::SetRate:
        code = zavSetRateAudioPosition(target, script_.Double());
        break;
    case Fn::SetTime:
        code = zavSetTimeAudioPosition(target, script_.Double());
        break;
    case Fn::SetAbs: {
        AudioAbsPosition p;
        // Any bit pattern may come out of the script, so the position need not make sense.
        for (int32_t& w : p.words) w = int32_t(script_.Word());
        code = zavSetAbsAudioPosition(target, p);
        break;
    }
    case Fn::GetRate:
        code = zavGetRateAudioPosition(target, script_.Flag() ? &position : nullptr);
        break;
    case Fn::GetTime:
        code = zavGetTimeAudioPosition(target, script_.Flag() ? &position : nullptr);
        break;
    case Fn::GetAbs: {
        AudioAbsPosition p;
        code = zavGetAbsAudioPosition(target, script_.Flag() ? &p : nullptr);
        break;
    }
    case Fn::InitConversion: {
        // Both ends of the accepted range have their neighbours here: 0 and 1, 48000 and 48001.
        static const int32_t kRates[] = {INT32_MIN, -48000, -1,    0,     1,     2,
                                         7999,      8000,   11025, 16000, 22050, 32000,
                                         44100,     47999,  48000, 48001, 96000, INT32_MAX};
        int32_t rate = script_.Int32(kRates, sizeof kRates / sizeof(int32_t));
        code = zavInitAudioFrameConversion(target, rate);
        // Inside a callback the stream is busy and the rate is not taken, so neither the judgement
        // nor targetRate_ applies there.
        if (target == stream_ && stream_ && depth_ == 0) {
            bool accepted = rate > 0 && rate <= 48000;
            if (code != (accepted ? 0 : ZAV_STATUS_INVALID_ARGUMENT))
                FuzzFailure("zavInitAudioFrameConversion judged the rate wrongly");
            // Convert later expects converted blocks to carry this rate.
            if (accepted) targetRate_ = rate;
        }
        break;
    }
    case Fn::Convert:
        Convert(target);
        return;
    case Fn::SetUserCallback: {
        // A null function is a valid argument too and is drawn from the same flag.
        AudioUserCallback fn = script_.Flag() ? OnNotification : nullptr;
        int32_t data = int32_t(script_.Word());
        code = zavSetUserAudioCallback(target, fn, data);
        // Stored whenever the handle check passes, whatever the source says
        // (or throws).
        if (live && code != ZAV_STATUS_BUSY) {
            userData_ = true;
            userDataValue_ = data;
        }
        break;
    }
    case Fn::SetCompression: {
        static const int32_t kValues[] = {-1, 0, 1, 2, 3, INT32_MIN, INT32_MAX};
        value = script_.Int32(kValues, sizeof kValues / sizeof(int32_t));
        code = zavSetAudioSP_DynRangeCompression(target, value);
        if (target == stream_ && stream_ && depth_ == 0) {
            bool accepted = value >= 0 && value <= 2;
            if (code != (accepted ? 0 : ZAV_STATUS_INVALID_ARGUMENT))
                FuzzFailure("zavSetAudioSP_DynRangeCompression judged the value wrongly");
            // Remembered for GetCompression, which has to give back the last accepted value; a
            // refused one must leave the old in place.
            if (accepted) compression_ = value;
        }
        break;
    }
    case Fn::GetCompression: {
        bool out = script_.Flag();
        code = zavGetAudioSP_DynRangeCompression(target, out ? &value : nullptr);
        // The getter has a plain handle check, so it has to answer correctly inside a callback
        // too, and depth_ is not asked.
        if (target == stream_ && stream_ && out && (code != 0 || value != compression_))
            FuzzFailure("zavGetAudioSP_DynRangeCompression");
        break;
    }
    case Fn::SetSystem: {
        static const int32_t kValues[] = {-1, 0, 1, 2, 3, 4, 5, 6, INT32_MIN, INT32_MAX};
        value = script_.Int32(kValues, sizeof kValues / sizeof(int32_t));
        code = zavSetAudioSP_System(target, value);
        if (target == stream_ && stream_ && depth_ == 0) {
            // The accepted values have a gap: 4 is refused although 3 and 5 are taken.
            bool accepted = value == 1 || value == 2 || value == 3 || value == 5;
            if (code != (accepted ? 0 : ZAV_STATUS_INVALID_ARGUMENT))
                FuzzFailure("zavSetAudioSP_System judged the value wrongly");
            if (accepted) system_ = value;
        }
        break;
    }
    case Fn::GetSystem: {
        bool out = script_.Flag();
        code = zavGetAudioSP_System(target, out ? &value : nullptr);
        // As with the compression, the getter must work at any depth and return the last accepted
        // value, or the 2 that Create starts with.
        if (target == stream_ && stream_ && out && (code != 0 || value != system_))
            FuzzFailure("zavGetAudioSP_System");
        break;
    }
    case Fn::SetPseudoSurround: {
        static const int32_t kValues[] = {-1, 0, 1, 2, INT32_MIN, INT32_MAX};
        value = script_.Int32(kValues, sizeof kValues / sizeof(int32_t));
        code = zavSetAudioSP_PseudoSurround(target, value);
        // An argument in range still gets -8, and one out of range gets -7. kExpected lists -8
        // alone, because Check admits -7 for every function.
        if (target == stream_ && stream_ && depth_ == 0 &&
            code != (value == 0 || value == 1 ? -8 : -7))
            FuzzFailure("zavSetAudioSP_PseudoSurround");
        break;
    }
    case Fn::GetPseudoSurround: {
        // A marker that has to survive the call: the getter answers with an error and must leave
        // the out value untouched.
        value = 0x5EED;
        bool out = script_.Flag();
        code = zavGetAudioSP_PseudoSurround(target, out ? &value : nullptr);
        if (value != 0x5EED) FuzzFailure("zavGetAudioSP_PseudoSurround wrote its out value");
        break;
    }
    case Fn::SetSurroundType:
        code = zavSetAudioSP_SurroundType(target, int32_t(script_.Word()));
        break;
    case Fn::GetSurroundType: {
        value = 0x5EED;
        code = zavGetAudioSP_SurroundType(target, script_.Flag() ? &value : nullptr);
        if (value != 0x5EED) FuzzFailure("zavGetAudioSP_SurroundType wrote its out value");
        break;
    }
    case Fn::Count:
        return;
    }
    Check(fn, target, live, code, busyBefore);
}

// The answer against the function's list, the handle checks and the busy
// rule: inside a callback every idle-checked function refuses the stream that
// is waiting, and outside one, -16 only comes from a source that said so.
void ApiSession::Check(Fn fn, AudioStream* target, bool live, int32_t code, int busyBefore) {
    const auto& expected = kExpected[size_t(fn)];
    // Printed after the call returns, so calls made from inside a callback stand above the call
    // that led to them, indented two spaces per level.
    if (Tracing())
        std::fprintf(stderr, "%*sfunction %d on %s: %d\n", 2 * depth_, "", int(fn),
                     live     ? "the stream"
                     : target ? "a record without the tag"
                              : "null",
                     code);
    // Null is judged first because it has its own code, different from that of a record without
    // the tag. Creation is exempt, as it takes no handle.
    if (target == nullptr && expected.check != HandleCheck::None) {
        if (code != ZAV_STATUS_INVALID_ARGUMENT) FuzzFailure("a null handle was not refused");
        return;
    }
    // Here target is not null, so it is the fake record. live was taken before the call, which is
    // why a stream that has just been destroyed does not end up here.
    if (!live) {
        if (code != ZAV_STATUS_INVALID_HANDLE) FuzzFailure("a record without the tag passed");
        return;
    }
    // The check codes are also passed on when a source answers with them.
    bool listed = In(code, expected.codes) || code == ZAV_STATUS_FAILED ||
                  code == ZAV_STATUS_INVALID_ARGUMENT || code == ZAV_STATUS_INVALID_HANDLE ||
                  code == ZAV_STATUS_BUSY;
    if (!listed) FuzzFailure("a function returned a code it does not pass on");
    // The stream is inside a library call whenever depth_ is above 0, so another answer would mean
    // that the function ran on a stream in use.
    if (expected.check == HandleCheck::Idle && depth_ > 0 && code != ZAV_STATUS_BUSY)
        FuzzFailure("an idle-checked function worked from inside a callback");
    // At depth 0 nothing holds the stream, so a busy answer is right only if the source gave one
    // during this call.
    if (code == ZAV_STATUS_BUSY && depth_ == 0 && source_.busyAnswers == busyBefore)
        FuzzFailure("-16 outside any callback");
}

void ApiSession::Create() {
    // The session keeps one stream, so the old one has to go first. From inside a callback that
    // must fail with the busy code, and the step ends there with the old stream intact.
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
    // One byte steers the creation. The low four bits choose the call without an out pointer (1)
    // or without a source (2); 0x10 rewinds the source, and 0x20 passes false to Table. So 0x30
    // rewinds and uses Table(false), while 0x31 stops at the test without an out pointer.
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
    // The expected settings go back to those of a new stream before the call, not after it: a
    // callback during creation may already change them through the setters, and a later reset
    // would lose that.
    compression_ = 0;
    system_ = 2;
    targetRate_ = 0;
    userData_ = false;
    source_.attached = true;
    // Callbacks during the creation see the stream as soon as the library
    // hands it out, as a host that keeps the out variable would.
    int32_t code = zavCreateAudioStream(&stream_, table);
    // Creation passes on the first information answer as it is, whatever a
    // callback made of the source's answers meanwhile.
    int32_t firstAnswer = source_.firstInformationAnswer;
    if (Tracing()) std::fprintf(stderr, "%*screation: %d\n", 2 * depth_, "", code);
    // Entry 0 of the table belongs to Create.
    bool listed = In(code, kExpected[0].codes) || code == firstAnswer;
    if (!listed) FuzzFailure("zavCreateAudioStream code");
    // Success and a stream have to come together: neither code 0 without a stream nor a stream
    // with an error passes.
    if ((code == 0) != (stream_ != nullptr)) FuzzFailure("zavCreateAudioStream out value");
    if (!stream_) source_.attached = false;
}

void ApiSession::Decode(AudioStream* target) {
    const bool live = target && target == stream_;
    int busyBefore = source_.busyAnswers;
    AudioFrame* frame = nullptr;
    // A count and not a flag, since a decode can start from a callback of another one; the end of
    // the inner call must not hide that the outer is still running.
    decoding_++;
    // The byte 0xFF, one value in 256, sends a null out pointer. Success would then be caught
    // below, as frame stays null.
    int32_t code = zavGetNextAudioFrame(target, script_.Byte() == 0xFF ? nullptr : &frame);
    decoding_--;
    Check(Fn::GetNextFrame, target, live, code, busyBefore);
    if (code != ZAV_STATUS_OK) {
        if (frame) FuzzFailure("a failed decode handed out a block");
        return;
    }
    // A stream hands out the same record on each decode, so the first pointer is remembered and
    // the later ones must equal it until the stream is destroyed.
    if (!frame || (block_ && frame != block_)) FuzzFailure("the decode handed out another record");
    block_ = frame;
    CheckBlock(frame);
}

void ApiSession::CheckBlock(const AudioFrame* frame) const {
    if (frame->channels != 1 && frame->channels != 2) FuzzFailure("block channels");
    // The shape is checked before it is used as a count; the largest, 1152 in two channels, makes
    // Touch read 2304 values.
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
    // Static, so that the pointer stays good after the return. CopyFrame asks twice and may get
    // this same record for both, with the fields of the second draw.
    static AudioFrame damaged;
    uint32_t pick = script_.Below(4);
    // A pick of 0 or 1 that has no record to offer falls through to the damaged copy.
    if (pick == 0 && block_ && !(written && depth_ > 0)) return block_;
    if (pick == 1 && !frames_.empty()) return frames_[script_.Below(uint32_t(frames_.size()))];
    if (pick == 2) return nullptr;
    damaged = block_ ? *block_ : AudioFrame{};
    static const int32_t kChannels[] = {0, 1, 2, 3, -1, INT32_MIN, INT32_MAX};
    // With the channel counts above, these give empty, negative and huge sizes; INT32_MAX channels
    // of 65536 samples do not fit in 32 bits when multiplied.
    static const int32_t kCounts[] = {0,    1,     383,   384,   576,       1152,
                                      3457, 10240, 15360, 15361, 30720,     30721,
                                      -1,   -1152, 65535, 65536, INT32_MIN, INT32_MAX};
    damaged.channels = script_.Int32(kChannels, sizeof kChannels / sizeof(int32_t));
    damaged.samplesPerChannel = script_.Int32(kCounts, sizeof kCounts / sizeof(int32_t));
    damaged.sampleRate = int32_t(script_.Word());
    // With a host record there are three outcomes: its buffer, null, or the pointer copied from
    // the block. Without one, only the second flag is drawn.
    if (!frames_.empty() && script_.Flag())
        damaged.samples = frames_[0]->samples;
    else if (script_.Flag())
        damaged.samples = nullptr;
    return &damaged;
}

void ApiSession::CopyFrame() {
    static AudioFrame from, to; // copies of the chosen records as they were
    AudioFrame* source = SomeFrame(false);
    AudioFrame* destination = SomeFrame(true);
    // Taken after both picks, because the second can rewrite the damaged record that the first
    // returned, and before the call, because source and destination may be one record.
    if (source) from = *source;
    if (destination) to = *destination;
    int32_t code = zavCopyAudioFrame(source, destination);
    if (!In(code, {0, -7})) FuzzFailure("zavCopyAudioFrame code");
    if (!source || !destination) {
        if (code != ZAV_STATUS_INVALID_ARGUMENT) FuzzFailure("zavCopyAudioFrame of null");
        return;
    }
    if (code != ZAV_STATUS_OK) {
        // Compared byte for byte, so a refusal after a partial write is noticed.
        if (std::memcmp(destination, &to, sizeof to) != 0)
            FuzzFailure("a refused copy changed the destination");
        return;
    }
    // The samples have to be copied into the destination's own buffer; taking over the source's
    // pointer would leave two records with one buffer.
    if (destination->samples != to.samples) FuzzFailure("the copy replaced the sample buffer");
    // Multiplied in 64 bits: two channels of INT32_MAX samples make 4294967294, which would turn
    // negative in 32 bits.
    int64_t values = int64_t(from.channels) * from.samplesPerChannel;
    if (from.channels < 1 || from.channels > 2 || from.samplesPerChannel < 0 ||
        values > ZAV_FRAME_CAPACITY)
        FuzzFailure("zavCopyAudioFrame took a record that cannot be true");
    if (destination->channels != from.channels ||
        destination->samplesPerChannel != from.samplesPerChannel)
        FuzzFailure("zavCopyAudioFrame fields");
    if (values > 0) g_sink = Touch(destination->samples, int32_t(values));
}

void ApiSession::Convert(AudioStream* target) {
    const bool live = target && target == stream_;
    int busyBefore = source_.busyAnswers;
    AudioFrame* frame = SomeFrame(true);
    int32_t code = zavConvertAudioFrame(target, frame);
    Check(Fn::Convert, target, live, code, busyBefore);
    // A refused conversion leaves nothing more to check, as Check has already judged the code.
    if (code != ZAV_STATUS_OK) return;
    if (!frame) FuzzFailure("a conversion without a record succeeded");
    int64_t values = int64_t(frame->channels) * frame->samplesPerChannel;
    if (frame->channels < 1 || frame->channels > 2 || frame->samplesPerChannel < 0 ||
        values > ZAV_FRAME_CAPACITY)
        FuzzFailure("a conversion made more than the buffer holds");
    // Zero means that no rate has been accepted since the creation, so there is nothing to compare
    // with.
    if (targetRate_ != 0 && frame->sampleRate != targetRate_)
        FuzzFailure("a converted block does not carry the target rate");
    // The stream's buffer holds the converted block (reachable once a decode
    // has handed out the record).
    if (block_) g_sink = Touch(block_->samples, int32_t(values));
}

// Between calls the host may scribble over the stream's record (all but its
// sample pointer); the next decode writes it afresh.
void ApiSession::DamageBlock() {
    if (!block_ || depth_ > 0) return;
    static const int32_t kValues[] = {0,      1,     2,    3,         -1,       384,
                                      576,    1152,  3457, 15360,     30720,    30721,
                                      -44100, 44100, 8000, INT32_MIN, INT32_MAX};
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
        // Below(4) gives none to three sizes, so the list may also stay empty.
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
        // Drawn apart from the real list, so the source can claim 33 or INT32_MAX entries while it
        // holds at most five.
        s.claimedEntries = script_.Int32(kClaims, 8);
        break;
    }
    case 5: {
        static const int32_t kIdentifiers[] = {0, 0x1C0, 0x1DF, 0x1BD, 0x1E0, INT32_MIN};
        s.selectLeaves = script_.Int32(kIdentifiers, 6);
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
        // Toggled rather than set: drawing the same slot a second time turns it off again. The
        // other switches flipped below work the same way.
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
    // Without these two limits a source slot that calls back on every request could nest without
    // end.
    if (s->depth_ >= kMaxDepth || s->script_.Done()) return;
    s->depth_++;
    s->Step();
    s->depth_--;
}

int32_t ZAV_CALL ApiSession::OnNotification(AudioNotification* n) {
    ApiSession* s = g_session;
    // A null session or no decode under way means that the library called at a time when it has
    // nothing to report.
    if (!s || s->decoding_ == 0) FuzzFailure("a notification outside a decode");
    if (n->kind != ZAV_NOTIFY_HEADER && n->kind != ZAV_NOTIFY_DECODED)
        FuzzFailure("notification kind");
    if (!n->header || n->header->layerCode > 3) FuzzFailure("notification header");
    // Until a call has stored a value there is nothing to compare the notification with.
    if (s->userData_ && n->userData != s->userDataValue_) FuzzFailure("notification user data");
    if (n->kind == ZAV_NOTIFY_DECODED) {
        // All three layer records have to be present, whichever layer the header names.
        if (!n->layer1 || !n->layer2 || !n->layer3 || n->word5) FuzzFailure("notification records");
        // Reads one element through each record, so that a pointer leading nowhere shows up here.
        g_sink = n->layer1->allocation[1][31] + n->layer2->scaleIndex[2][1][31] +
                 n->layer3->scalefactors[3][63];
    }
    if (s->userReenters_ && s->depth_ < kMaxDepth && !s->script_.Done()) {
        s->depth_++;
        s->Step();
        s->depth_--;
    }
    // Thrown after depth_ is back at its earlier value, so the exception does not upset the
    // nesting count. One notification may both enter Step again and throw.
    if (s->userThrows_) throw HostileSource::Thrown{};
    return 0;
}
