// SPDX-License-Identifier: BSD-2-Clause
// Calls back into the library from inside the host's callbacks. Whichever
// source slot (or user callback) the library is waiting on, and whichever
// exported function is waiting, the stream is busy: destroying it and a
// nested decode are refused with -16, plain-checked functions work (also one
// that calls the source again), and the waiting call finishes exactly as it
// does without the attempts.
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/test_stream.h"

namespace {

// Where the host calls back in: a source slot, or the user callback with a
// notification kind.
struct Where {
    SourceSlot slot;
    int32_t notification; // 0 for a source slot
};
Where Slot(SourceSlot slot) {
    return {slot, 0};
}
Where User(int32_t kind) {
    return {SourceSlot::Read, kind};
}

struct Case {
    std::string function;
    Where where;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    static const char* const kSlotNames[] = {
        "read",       "information", "get absolute", "set absolute", "get rate",
        "set rate",   "get time",    "set time",     "query",        "request 9",
        "request 12", "open",        "close"};
    out << c.function << " from ";
    if (c.where.notification != 0) return out << "user callback kind " << c.where.notification;
    return out << kSlotNames[int(c.where.slot)];
}

// What the attempts from inside gave.
struct Attempts {
    int reached = 0;
    int nestedTimeWorked = 0;
    int destroyRefused = 0;
    int decodeRefused = 0;
    int getterWorked = 0;
};

// What the waiting call gave, and how the stream went on afterwards.
struct Outcome {
    int32_t result = 1;
    int32_t samplesPerChannel = -1;
    double timePosition = -1;
    double ratePosition = -1;
    int framesAfter = -1; // decoded to the end of the stream afterwards
    bool operator==(const Outcome& o) const {
        return result == o.result && samplesPerChannel == o.samplesPerChannel &&
               timePosition == o.timePosition && ratePosition == o.ratePosition &&
               framesAfter == o.framesAfter;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "result " << o.result << ", samples " << o.samplesPerChannel << ", time "
               << o.timePosition << ", rate " << o.ratePosition << ", frames after "
               << o.framesAfter;
}

// The scene of one run; the user callback is a plain function and finds it here.
struct Scene {
    TestStream t{SilentFrames(Mpeg1Layer2(0, 10, 1), 6)};
    bool armed = false;
    bool reenter = false;
    bool inside = false;
    Attempts attempts;
    AudioFrame* frame = nullptr;
};
Scene* g_scene = nullptr;

void TryFromInside(Scene& s) {
    AudioStream* stream = s.t.stream;
    if (!s.armed || !s.reenter || s.inside || !stream) return;
    s.inside = true;
    s.attempts.reached++;
    // A plain-checked call that itself calls the source: the stream must
    // still be busy when it returns.
    double seconds = -1.0;
    if (zavGetTimeAudioPosition(stream, &seconds) == ZAV_STATUS_OK && seconds >= 0.0)
        s.attempts.nestedTimeWorked++;
    if (zavDestroyAudioStream(stream) == ZAV_STATUS_BUSY) s.attempts.destroyRefused++;
    AudioFrame* frame = nullptr;
    if (zavGetNextAudioFrame(stream, &frame) == ZAV_STATUS_BUSY && !frame)
        s.attempts.decodeRefused++;
    int32_t system = 0;
    if (zavGetAudioSP_System(stream, &system) == ZAV_STATUS_OK && system == 2)
        s.attempts.getterWorked++;
    s.inside = false;
}

int32_t ZAV_CALL UserHook(AudioNotification* n) {
    (void)n;
    return 0;
}

int32_t TryOnNotification(int32_t kind, AudioNotification* n) {
    if (n->kind == kind) TryFromInside(*g_scene);
    return 0;
}
int32_t ZAV_CALL OnHeader(AudioNotification* n) {
    return TryOnNotification(ZAV_NOTIFY_HEADER, n);
}
int32_t ZAV_CALL OnDecoded(AudioNotification* n) {
    return TryOnNotification(ZAV_NOTIFY_DECODED, n);
}

// The exported function under test, on a stream prepared for it. Creation
// makes the stream itself; the others get one that was created before.
int32_t CallFunction(const std::string& function, Scene& s) {
    AudioStream* stream = s.t.stream;
    double value = 0.0;
    if (function == "CreateAudioStream") return s.t.Create();
    if (function == "DestroyAudioStream") {
        int32_t result = zavDestroyAudioStream(stream);
        if (result == ZAV_STATUS_OK) s.t.stream = nullptr;
        return result;
    }
    if (function == "ConnectAudioStream") return zavConnectAudioStream(stream);
    if (function == "DisconnectAudioStream") return zavDisconnectAudioStream(stream);
    if (function == "GetNextAudioFrame") return zavGetNextAudioFrame(stream, &s.frame);
    if (function == "TestAudioStream") {
        AudioSourceInfo info{};
        return zavTestAudioStream(stream, &info);
    }
    if (function == "SetActiveAudioLayer") return zavSetActiveAudioLayer(stream, 0x1C0);
    if (function == "GetActiveAudioLayer") {
        int32_t identifier = 0;
        return zavGetActiveAudioLayer(stream, &identifier);
    }
    if (function == "SetRateAudioPosition") return zavSetRateAudioPosition(stream, 0.0);
    if (function == "SetTimeAudioPosition") return zavSetTimeAudioPosition(stream, 0.0);
    if (function == "SetAbsAudioPosition") return zavSetAbsAudioPosition(stream, {});
    if (function == "GetRateAudioPosition") return zavGetRateAudioPosition(stream, &value);
    if (function == "GetTimeAudioPosition") return zavGetTimeAudioPosition(stream, &value);
    if (function == "GetAbsAudioPosition") {
        AudioAbsPosition position;
        return zavGetAbsAudioPosition(stream, &position);
    }
    if (function == "SetUserAudioCallback") return zavSetUserAudioCallback(stream, UserHook, 7);
    ADD_FAILURE() << "no such function " << function;
    return 1;
}

Outcome RunCase(const Case& c, bool reenter, Attempts* attempts) {
    Scene s;
    g_scene = &s;
    s.reenter = reenter;
    s.t.source.onSlot = [&s, &c](SourceSlot slot) {
        if (c.where.notification == 0 && slot == c.where.slot) TryFromInside(s);
    };
    Outcome o;
    if (c.function != "CreateAudioStream" && s.t.Create() != ZAV_STATUS_OK) return o;
    // One frame decoded first, so that the positions have something to
    // report; a decode under test is the first, the one that reads and asks
    // for the time.
    if (c.function != "CreateAudioStream" && c.function != "GetNextAudioFrame" && !s.t.Next())
        return o;
    if (c.where.notification != 0)
        zavSetUserAudioCallback(
            s.t.stream, c.where.notification == ZAV_NOTIFY_HEADER ? OnHeader : OnDecoded, 0);
    if (c.function == "ConnectAudioStream") zavDisconnectAudioStream(s.t.stream);

    s.armed = true;
    o.result = CallFunction(c.function, s);
    s.armed = false;
    *attempts = s.attempts;
    if (s.frame) {
        o.samplesPerChannel = s.frame->samplesPerChannel;
        o.timePosition = s.frame->timePosition;
        o.ratePosition = s.frame->ratePosition;
    }
    if (s.t.stream) {
        o.framesAfter = 0;
        while (s.t.Next()) o.framesAfter++;
    }
    g_scene = nullptr;
    return o;
}

class Reentrancy : public testing::TestWithParam<Case> {};

TEST_P(Reentrancy, StreamIsBusyInsideEveryCallbackAndTheWaitingCallIsUndisturbed) {
    const Case& c = GetParam();
    Attempts none, attempts;
    Outcome expected = RunCase(c, false, &none);
    Outcome outcome = RunCase(c, true, &attempts);
    ASSERT_GT(attempts.reached, 0) << "the library never called back in there";
    EXPECT_EQ(attempts.destroyRefused, attempts.reached);
    EXPECT_EQ(attempts.decodeRefused, attempts.reached);
    EXPECT_EQ(attempts.getterWorked, attempts.reached);
    EXPECT_EQ(attempts.nestedTimeWorked, attempts.reached);
    EXPECT_EQ(outcome, expected);
    if (c.function == "GetNextAudioFrame") {
        EXPECT_EQ(outcome.result, ZAV_STATUS_OK);
        EXPECT_EQ(outcome.samplesPerChannel, 1152);
    }
}

// Every source slot that each function calls (the read slot through the
// decoder reset of the jumps and of the stream selection). Creation's own
// first calls come before the host holds the handle; only the position
// refresh at its end can reach the new stream.
const Case kCases[] = {
    {"CreateAudioStream", Slot(SourceSlot::GetRate)},
    {"CreateAudioStream", Slot(SourceSlot::RequestBitRate)},
    {"CreateAudioStream", Slot(SourceSlot::GetTime)},
    {"DestroyAudioStream", Slot(SourceSlot::Close)},
    {"ConnectAudioStream", Slot(SourceSlot::Open)},
    {"ConnectAudioStream", Slot(SourceSlot::GetRate)},
    {"ConnectAudioStream", Slot(SourceSlot::RequestBitRate)},
    {"ConnectAudioStream", Slot(SourceSlot::GetTime)},
    {"DisconnectAudioStream", Slot(SourceSlot::Close)},
    {"GetNextAudioFrame", Slot(SourceSlot::GetRate)},
    {"GetNextAudioFrame", Slot(SourceSlot::Read)},
    {"GetNextAudioFrame", Slot(SourceSlot::RequestBitRate)},
    {"GetNextAudioFrame", Slot(SourceSlot::GetTime)},
    {"GetNextAudioFrame", User(ZAV_NOTIFY_HEADER)},
    {"GetNextAudioFrame", User(ZAV_NOTIFY_DECODED)},
    {"TestAudioStream", Slot(SourceSlot::Information)},
    {"SetActiveAudioLayer", Slot(SourceSlot::RequestSelect)},
    {"SetActiveAudioLayer", Slot(SourceSlot::Read)},
    {"SetActiveAudioLayer", Slot(SourceSlot::GetRate)},
    {"SetActiveAudioLayer", Slot(SourceSlot::RequestBitRate)},
    {"SetActiveAudioLayer", Slot(SourceSlot::GetTime)},
    {"GetActiveAudioLayer", Slot(SourceSlot::Query)},
    {"SetRateAudioPosition", Slot(SourceSlot::SetRate)},
    {"SetRateAudioPosition", Slot(SourceSlot::Read)},
    {"SetRateAudioPosition", Slot(SourceSlot::GetRate)},
    {"SetRateAudioPosition", Slot(SourceSlot::RequestBitRate)},
    {"SetRateAudioPosition", Slot(SourceSlot::GetTime)},
    {"SetTimeAudioPosition", Slot(SourceSlot::RequestBitRate)},
    {"SetTimeAudioPosition", Slot(SourceSlot::SetTime)},
    {"SetTimeAudioPosition", Slot(SourceSlot::Read)},
    {"SetTimeAudioPosition", Slot(SourceSlot::GetRate)},
    {"SetTimeAudioPosition", Slot(SourceSlot::GetTime)},
    {"SetAbsAudioPosition", Slot(SourceSlot::SetAbs)},
    {"SetAbsAudioPosition", Slot(SourceSlot::Read)},
    {"SetAbsAudioPosition", Slot(SourceSlot::GetRate)},
    {"SetAbsAudioPosition", Slot(SourceSlot::RequestBitRate)},
    {"SetAbsAudioPosition", Slot(SourceSlot::GetTime)},
    {"GetRateAudioPosition", Slot(SourceSlot::GetRate)},
    {"GetTimeAudioPosition", Slot(SourceSlot::RequestBitRate)},
    {"GetTimeAudioPosition", Slot(SourceSlot::GetTime)},
    {"GetAbsAudioPosition", Slot(SourceSlot::GetAbs)},
    {"SetUserAudioCallback", Slot(SourceSlot::Information)},
};

INSTANTIATE_TEST_SUITE_P(EveryCallback, Reentrancy, testing::ValuesIn(kCases));

} // namespace
