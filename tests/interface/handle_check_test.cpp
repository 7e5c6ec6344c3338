// SPDX-License-Identifier: BSD-2-Clause
// Every function that takes a stream handle refuses a bad one before doing
// anything: null gives -7; a zero-filled record, a record without the tag,
// memory that cannot be read, a block that only begins like a stream and a
// stream already destroyed give -15; the caller's out-arguments are left as
// they were. Likewise creation refuses a source table without a required
// slot, and the destruction of a frame record one that zavCreateAudioFrame
// did not make, with -7.
#include <cstring>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#endif

#include "audio/interface/function_rules.h"
#include "audio/interface/stream.h"
#include "audio/interface/stream_registry.h"
#include "tests/interface/unreadable_memory.h"
#include "tests/support/fake_source.h"
#include "tests/support/test_data.h"

namespace {

// Out-arguments for the calls, filled with a pattern that must survive.
struct Outs {
    AudioFrame* frame;
    AudioStreamInfo info;
    AudioStreamInfo2 info2;
    AudioSourceInfo sourceInfo;
    AudioAbsPosition abs;
    int32_t value;
    double position;
    // Conversion takes the caller's frame itself, so a refusal must leave this one unchanged as
    // well.
    AudioFrame convertFrame;
};

void FillPattern(Outs* o) {
    // Filling the raw bytes sets the padding too, which lets the test compare whole records with
    // memcmp.
    std::memset(o, 0xA5, sizeof *o);
}

// The lambda supplies every argument except the handle, so functions with different signatures can
// run through one test body.
struct HandleCase {
    // This is the exported name without its "zav" prefix. The coverage test puts the prefix back
    // to compare it with kFunctionRules, so the spelling must match exactly.
    const char* name;
    std::function<int32_t(AudioStream*, Outs&)> call;
};
void PrintTo(const HandleCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const HandleCase kHandleCases[] = {
    {"DestroyAudioStream", [](AudioStream* s, Outs&) { return zavDestroyAudioStream(s); }},
    {"ConnectAudioStream", [](AudioStream* s, Outs&) { return zavConnectAudioStream(s); }},
    {"DisconnectAudioStream", [](AudioStream* s, Outs&) { return zavDisconnectAudioStream(s); }},
    {"GetNextAudioFrame", [](AudioStream* s, Outs& o) { return zavGetNextAudioFrame(s, &o.frame); }},
    {"GetAudioStreamInfo", [](AudioStream* s, Outs& o) { return zavGetAudioStreamInfo(s, &o.info); }},
    {"GetAudioStreamInfo2", [](AudioStream* s, Outs& o) { return zavGetAudioStreamInfo2(s, &o.info2); }},
    {"TestAudioStream", [](AudioStream* s, Outs& o) { return zavTestAudioStream(s, &o.sourceInfo); }},
    {"SetActiveAudioLayer", [](AudioStream* s, Outs&) { return zavSetActiveAudioLayer(s, 0x1C1); }},
    {"GetActiveAudioLayer", [](AudioStream* s, Outs& o) { return zavGetActiveAudioLayer(s, &o.value); }},
    {"SetRateAudioPosition", [](AudioStream* s, Outs&) { return zavSetRateAudioPosition(s, 100.0); }},
    {"SetTimeAudioPosition", [](AudioStream* s, Outs&) { return zavSetTimeAudioPosition(s, 1.0); }},
    {"SetAbsAudioPosition", [](AudioStream* s, Outs&) { return zavSetAbsAudioPosition(s, AudioAbsPosition{{1, 2, 3}}); }},
    {"GetRateAudioPosition", [](AudioStream* s, Outs& o) { return zavGetRateAudioPosition(s, &o.position); }},
    {"GetTimeAudioPosition", [](AudioStream* s, Outs& o) { return zavGetTimeAudioPosition(s, &o.position); }},
    {"GetAbsAudioPosition", [](AudioStream* s, Outs& o) { return zavGetAbsAudioPosition(s, &o.abs); }},
    {"InitAudioFrameConversion", [](AudioStream* s, Outs&) { return zavInitAudioFrameConversion(s, 22050); }},
    {"ConvertAudioFrame", [](AudioStream* s, Outs& o) { return zavConvertAudioFrame(s, &o.convertFrame); }},
    {"SetUserAudioCallback", [](AudioStream* s, Outs&) { return zavSetUserAudioCallback(s, nullptr, 7); }},
    {"SetAudioSP_DynRangeCompression", [](AudioStream* s, Outs&) { return zavSetAudioSP_DynRangeCompression(s, 1); }},
    {"GetAudioSP_DynRangeCompression", [](AudioStream* s, Outs& o) { return zavGetAudioSP_DynRangeCompression(s, &o.value); }},
    {"SetAudioSP_System", [](AudioStream* s, Outs&) { return zavSetAudioSP_System(s, 1); }},
    {"GetAudioSP_System", [](AudioStream* s, Outs& o) { return zavGetAudioSP_System(s, &o.value); }},
    {"SetAudioSP_PseudoSurround", [](AudioStream* s, Outs&) { return zavSetAudioSP_PseudoSurround(s, 1); }},
    {"GetAudioSP_PseudoSurround", [](AudioStream* s, Outs& o) { return zavGetAudioSP_PseudoSurround(s, &o.value); }},
    {"SetAudioSP_SurroundType", [](AudioStream* s, Outs&) { return zavSetAudioSP_SurroundType(s, 1); }},
    {"GetAudioSP_SurroundType", [](AudioStream* s, Outs& o) { return zavGetAudioSP_SurroundType(s, &o.value); }},
};
// clang-format on

enum class BadHandle {
    Null,
    ZeroFilled,
    WrongTag,
    NoAccess,
    Unmapped,
    Straddling,
    ForeignTag, // the tag's bytes, but not made by zavCreateAudioStream
    Destroyed,  // freed memory: under the address sanitizer any read of it fails
};

// The result becomes part of a GoogleTest test name, so each kind needs its own text made of
// letters, digits or underscores.
const char* Name(BadHandle kind) {
    switch (kind) {
    case BadHandle::Null:
        return "Null";
    case BadHandle::ZeroFilled:
        return "ZeroFilled";
    case BadHandle::WrongTag:
        return "WrongTag";
    case BadHandle::NoAccess:
        return "NoAccess";
    case BadHandle::Unmapped:
        return "Unmapped";
    case BadHandle::Straddling:
        return "Straddling";
    case BadHandle::ForeignTag:
        return "ForeignTag";
    case BadHandle::Destroyed:
        return "Destroyed";
    }
    return "?";
}

// A record as large as any stream, all zero but for its first bytes.
alignas(64) uint8_t gBlock[1 << 17];

// Each of the 26 functions is paired with each of the 8 kinds of bad handle, which makes 208
// tests.
class HandleCheckTest : public ::testing::TestWithParam<std::tuple<HandleCase, BadHandle>> {
  protected:
    // The pages belong to the fixture, so they outlast Handle and are still set up when the
    // function under test gets the address.
    UnreadableMemory pages_;

    // Builds the bad handle for one test. The kinds that break out of the switch use gBlock; the
    // others return their own address.
    AudioStream* Handle(BadHandle kind) {
        // The block is shared by all tests in the process, so a tag left by an earlier case has to
        // be wiped first.
        std::memset(gBlock, 0, sizeof gBlock);
        switch (kind) {
        case BadHandle::Null:
            return nullptr;
        case BadHandle::ZeroFilled:
            break;
        case BadHandle::WrongTag:
            std::memcpy(gBlock, "2vaz", 4);
            break; // the tag's bytes reversed
        case BadHandle::NoAccess:
            return static_cast<AudioStream*>(pages_.noAccess());
        case BadHandle::Unmapped:
            return static_cast<AudioStream*>(pages_.unmapped());
        case BadHandle::Straddling:
            return static_cast<AudioStream*>(pages_.straddling());
        case BadHandle::ForeignTag:
            // These are the four bytes a real stream begins with, so a check that looked at the
            // tag alone would accept this block.
            std::memcpy(gBlock, "zav2", 4);
            break;
        case BadHandle::Destroyed: {
            // The source is gone once this case returns. The stale handle must therefore be
            // refused without reaching either the stream's memory or its source.
            FakeSource source;
            AudioStream* stream = nullptr;
            // EXPECT is used because ASSERT returns without a value and cannot compile in a
            // function that returns a pointer.
            EXPECT_EQ(zavCreateAudioStream(&stream, source.table()), 0);
            EXPECT_EQ(zavDestroyAudioStream(stream), 0);
            return stream;
        }
        }
        return reinterpret_cast<AudioStream*>(gBlock);
    }
};

TEST_P(HandleCheckTest, RefusesBadHandleAndTouchesNothing) {
    const HandleCase& c = std::get<0>(GetParam());
    BadHandle kind = std::get<1>(GetParam());
    // Had the pages not been set up, the unreadable kinds would not test what their names say, so
    // the test stops before making a handle.
    ASSERT_TRUE(pages_.ok()) << "could not set up unreadable pages";
    AudioStream* handle = Handle(kind);

    // Both records start with identical bytes. Only outs is passed to the call, so any difference
    // afterwards was written by the function.
    Outs outs, expected;
    FillPattern(&outs);
    FillPattern(&expected);
    int32_t status = c.call(handle, outs);

    // Null counts as an invalid argument, -7; every other kind counts as an invalid handle, -15.
    int32_t want =
        kind == BadHandle::Null ? ZAV_STATUS_INVALID_ARGUMENT : ZAV_STATUS_INVALID_HANDLE;
    EXPECT_EQ(status, want);
    EXPECT_EQ(std::memcmp(&outs, &expected, sizeof outs), 0) << "an out-argument was written";
    if (kind == BadHandle::ZeroFilled || kind == BadHandle::ForeignTag) {
        const char* head = kind == BadHandle::ForeignTag ? "zav2" : "\0\0\0\0";
        // All 131072 bytes are compared, so a write deep inside the supposed stream is noticed as
        // well as one to its tag.
        for (size_t i = 0; i < sizeof gBlock; i++)
            ASSERT_EQ(gBlock[i], i < 4 ? uint8_t(head[i]) : 0) << "the refused record was written";
    }
}

// Joins both parameters into a name such as GetNextAudioFrame_Null, which is unique as long as no
// function is listed twice.
std::string CaseName(const ::testing::TestParamInfo<HandleCheckTest::ParamType>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + Name(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(
    AllHandleFunctions, HandleCheckTest,
    ::testing::Combine(::testing::ValuesIn(kHandleCases),
                       ::testing::Values(BadHandle::Null, BadHandle::ZeroFilled,
                                         BadHandle::WrongTag, BadHandle::NoAccess,
                                         BadHandle::Unmapped, BadHandle::Straddling,
                                         BadHandle::ForeignTag, BadHandle::Destroyed)),
    CaseName);

TEST(HandleCheck, TableCoversEveryHandleFunction) {
    // Every export whose row in zav_functions.h names a handle check is in the
    // table above, and nothing else is.
    std::set<std::string> tested, checked;
    for (const HandleCase& c : kHandleCases) tested.insert(std::string("zav") + c.name);
    for (const FunctionRules& rules : kFunctionRules)
        if (rules.check != HandleCheck::None) checked.insert(rules.name);
    EXPECT_EQ(tested, checked);
    EXPECT_EQ(tested.size(), sizeof kHandleCases / sizeof kHandleCases[0]) << "a function twice";
}

// The records of the other kind that the library is handed: the host's
// AudioSource table at creation, and AudioFrame records at their
// destruction. A source without a slot that the library calls
// unconditionally, and a frame record that zavCreateAudioFrame did not make
// (or that is already gone), are refused with -7 before anything is called,
// read or freed.

// A source table of stubs that count their calls and answer -5.
int g_sourceCalls = 0;
int32_t ZAV_CALL StubRead(const AudioSource*, void*, void*, int32_t*) {
    return g_sourceCalls++, -5;
}
int32_t ZAV_CALL StubInformation(const AudioSource*, AudioSourceInfo*) {
    return g_sourceCalls++, -5;
}
int32_t ZAV_CALL StubGetAbs(const AudioSource*, void*, int32_t, AudioAbsPosition*) {
    return g_sourceCalls++, -5;
}
int32_t ZAV_CALL StubSetAbs(const AudioSource*, void*, const AudioAbsPosition*) {
    return g_sourceCalls++, -5;
}
int32_t ZAV_CALL StubGetDouble(const AudioSource*, void*, int32_t, double*) {
    return g_sourceCalls++, -5;
}
int32_t ZAV_CALL StubSetDouble(const AudioSource*, void*, const double*) {
    return g_sourceCalls++, -5;
}
int32_t ZAV_CALL StubRequest(const AudioSource*, void*, int32_t, void*) {
    return g_sourceCalls++, -5;
}
int32_t ZAV_CALL StubOpenClose(const AudioSource*, void**, int32_t) {
    return g_sourceCalls++, -5;
}

AudioSource StubSource() {
    AudioSource s{};
    s.read = StubRead;
    s.information = StubInformation;
    s.getAbsPosition = StubGetAbs;
    s.setAbsPosition = StubSetAbs;
    s.getRatePosition = StubGetDouble;
    s.setRatePosition = StubSetDouble;
    s.getTimePosition = StubGetDouble;
    s.setTimePosition = StubSetDouble;
    s.query = StubRequest;
    s.request = StubRequest;
    s.openClose = StubOpenClose;
    return s;
}

struct SourceSlotCase {
    const char* name;
    void (*clear)(AudioSource*);
    bool required;
};
void PrintTo(const SourceSlotCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const SourceSlotCase kSourceSlotCases[] = {
    {"Read", [](AudioSource* s) { s->read = nullptr; }, true},
    {"Information", [](AudioSource* s) { s->information = nullptr; }, true},
    {"GetAbsPosition", [](AudioSource* s) { s->getAbsPosition = nullptr; }, true},
    {"SetAbsPosition", [](AudioSource* s) { s->setAbsPosition = nullptr; }, true},
    {"GetRatePosition", [](AudioSource* s) { s->getRatePosition = nullptr; }, true},
    {"SetRatePosition", [](AudioSource* s) { s->setRatePosition = nullptr; }, true},
    {"Query", [](AudioSource* s) { s->query = nullptr; }, true},
    {"Request", [](AudioSource* s) { s->request = nullptr; }, true},
    {"OpenClose", [](AudioSource* s) { s->openClose = nullptr; }, true},
    // The time slots may be null (the time functions then give -3), and the
    // slots never called may hold anything.
    {"GetTimePosition", [](AudioSource* s) { s->getTimePosition = nullptr; }, false},
    {"SetTimePosition", [](AudioSource* s) { s->setTimePosition = nullptr; }, false},
    {"UncalledSlots", [](AudioSource* s) { s->slot0 = s->slot11 = s->slot12 = s->slot13 = nullptr; }, false},
};
// clang-format on

class SourceSlotTest : public ::testing::TestWithParam<SourceSlotCase> {};

TEST_P(SourceSlotTest, CreationRefusesASourceWithoutARequiredSlotBeforeAnyCall) {
    AudioSource source = StubSource();
    GetParam().clear(&source);
    AudioStream* stream = reinterpret_cast<AudioStream*>(gBlock);
    g_sourceCalls = 0;
    const int32_t status = zavCreateAudioStream(&stream, &source);
    EXPECT_EQ(stream, nullptr);
    if (GetParam().required) {
        EXPECT_EQ(status, ZAV_STATUS_INVALID_ARGUMENT);
        EXPECT_EQ(g_sourceCalls, 0) << "a slot was called";
    } else {
        // The first information answer comes back as it is.
        EXPECT_EQ(status, -5);
        EXPECT_EQ(g_sourceCalls, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(EverySlot, SourceSlotTest, ::testing::ValuesIn(kSourceSlotCases),
                         [](const ::testing::TestParamInfo<SourceSlotCase>& info) {
                             return info.param.name;
                         });

enum class BadFrame {
    Null,
    ZeroFilled, // the host's record, zero
    HostMade,   // the host's record with a buffer of its own
    StreamsOwn, // the record zavGetNextAudioFrame hands out
    Destroyed,  // made by zavCreateAudioFrame and destroyed already
    NoAccess,
    Unmapped,
};

const char* Name(BadFrame kind) {
    switch (kind) {
    case BadFrame::Null:
        return "Null";
    case BadFrame::ZeroFilled:
        return "ZeroFilled";
    case BadFrame::HostMade:
        return "HostMade";
    case BadFrame::StreamsOwn:
        return "StreamsOwn";
    case BadFrame::Destroyed:
        return "Destroyed";
    case BadFrame::NoAccess:
        return "NoAccess";
    case BadFrame::Unmapped:
        return "Unmapped";
    }
    return "?";
}

class FrameRecordTest : public ::testing::TestWithParam<BadFrame> {
  protected:
    UnreadableMemory pages_;
    FakeSource source_{TestStreamBytes()};
    AudioStream* stream_ = nullptr;
    AudioFrame hostFrame_{};
    int16_t hostSamples_[64] = {};

    ~FrameRecordTest() override {
        if (stream_) zavDestroyAudioStream(stream_);
    }

    static std::vector<uint8_t> TestStreamBytes() {
        std::vector<uint8_t> bytes;
        ReadFile(std::string(ZAV_SHARED_DIR) + "/vectors/l2-fl10.bit", &bytes);
        return bytes;
    }

    AudioFrame* Frame(BadFrame kind) {
        switch (kind) {
        case BadFrame::Null:
            return nullptr;
        case BadFrame::ZeroFilled:
            return &hostFrame_;
        case BadFrame::HostMade:
            hostFrame_.channels = 2;
            hostFrame_.samplesPerChannel = 32;
            hostFrame_.samples = hostSamples_;
            return &hostFrame_;
        case BadFrame::StreamsOwn: {
            AudioFrame* own = nullptr;
            EXPECT_EQ(zavCreateAudioStream(&stream_, source_.table()), 0);
            zavGetNextAudioFrame(stream_, &own);
            if (own) return own;
            // Without the vectors: the record is the stream's all the same.
            return &stream_->frame;
        }
        case BadFrame::Destroyed: {
            AudioFrame* made = nullptr;
            EXPECT_EQ(zavCreateAudioFrame(&made), 0);
            EXPECT_EQ(zavDestroyAudioFrame(made), 0);
            return made;
        }
        case BadFrame::NoAccess:
            return static_cast<AudioFrame*>(pages_.noAccess());
        case BadFrame::Unmapped:
            return static_cast<AudioFrame*>(pages_.unmapped());
        }
        return nullptr;
    }
};

TEST_P(FrameRecordTest, DestroyRefusesARecordItDidNotMake) {
    ASSERT_TRUE(pages_.ok()) << "could not set up unreadable pages";
    const size_t framesBefore = RegisteredFrameCount();
    AudioFrame* frame = Frame(GetParam());
    const bool readable = GetParam() != BadFrame::NoAccess && GetParam() != BadFrame::Unmapped &&
                          GetParam() != BadFrame::Destroyed && frame;
    AudioFrame before{};
    if (readable) before = *frame;
    EXPECT_EQ(zavDestroyAudioFrame(frame), ZAV_STATUS_INVALID_ARGUMENT);
    if (readable) {
        // Neither the record nor its buffer was touched (the address
        // sanitizer would see a freed buffer used below).
        EXPECT_EQ(std::memcmp(&before, frame, sizeof before), 0) << "the record was written";
        if (frame->samples) frame->samples[0] = frame->samples[0];
    }
    if (stream_) {
        // The stream still decodes into its own record.
        AudioFrame* next = nullptr;
        const int32_t code = zavGetNextAudioFrame(stream_, &next);
        EXPECT_TRUE(code == ZAV_STATUS_OK || code == ZAV_STATUS_END_OF_STREAM) << code;
    }
    EXPECT_EQ(RegisteredFrameCount(), framesBefore);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FrameRecordTest,
                         ::testing::Values(BadFrame::Null, BadFrame::ZeroFilled, BadFrame::HostMade,
                                           BadFrame::StreamsOwn, BadFrame::Destroyed,
                                           BadFrame::NoAccess, BadFrame::Unmapped),
                         [](const ::testing::TestParamInfo<BadFrame>& info) {
                             return Name(info.param);
                         });

TEST(FrameRecords, MadeRecordsAreDestroyedOnceEach) {
    const size_t before = RegisteredFrameCount();
    AudioFrame *a = nullptr, *b = nullptr;
    ASSERT_EQ(zavCreateAudioFrame(&a), 0);
    ASSERT_EQ(zavCreateAudioFrame(&b), 0);
    EXPECT_EQ(RegisteredFrameCount(), before + 2);
    EXPECT_EQ(zavDestroyAudioFrame(b), 0);
    EXPECT_EQ(zavDestroyAudioFrame(b), ZAV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(zavDestroyAudioFrame(a), 0);
    EXPECT_EQ(RegisteredFrameCount(), before);
}

#if !defined(_WIN32)
TEST(HandleCheck, UnreadableHandlesNeedNoSignalHandlers) {
    // The address is refused without being read; no fault handler is installed.
    UnreadableMemory pages;
    ASSERT_TRUE(pages.ok());
    struct sigaction segvBefore {
    }, busBefore{}, segvAfter{}, busAfter{};
    ASSERT_EQ(sigaction(SIGSEGV, nullptr, &segvBefore), 0);
    ASSERT_EQ(sigaction(SIGBUS, nullptr, &busBefore), 0);
    for (const HandleCase& c : kHandleCases) {
        Outs outs;
        FillPattern(&outs);
        EXPECT_EQ(c.call(static_cast<AudioStream*>(pages.unmapped()), outs), -15) << c.name;
    }
    ASSERT_EQ(sigaction(SIGSEGV, nullptr, &segvAfter), 0);
    ASSERT_EQ(sigaction(SIGBUS, nullptr, &busAfter), 0);
    EXPECT_EQ(segvAfter.sa_handler, segvBefore.sa_handler);
    EXPECT_EQ(busAfter.sa_handler, busBefore.sa_handler);
}
#endif

} // namespace
