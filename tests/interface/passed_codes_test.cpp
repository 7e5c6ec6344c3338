// SPDX-License-Identifier: BSD-2-Clause
// The source's answers that reach an exported function's result: the codes
// its row in zav_functions.h lists come through as they are, every other
// code becomes -1, and an answer that lets the call go on (a set's
// acceptance, creation's -1009) ends it with 0. The functions not here hand
// on no answer of the source. Creation's first information answer, which
// comes back as it is, is in creation_test.cpp.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "audio/interface/function_rules.h"
#include "tests/support/fake_source.h"

namespace {

struct AnswerCase {
    const char* name;
    ZavFunction function;
    bool createsTheStream; // else the call is made on a stream made beforehand
    // Scripts the source so that the slot under test gives the answer.
    void (*script)(FakeSource& source, int32_t answer);
    int32_t (*call)(AudioStream** stream, const AudioSource* table);
    // The answers after which the call goes on to success; null: only 0.
    bool (*goesOn)(int32_t answer);
    int32_t passed;  // an answer the function passes on
    int32_t refused; // one it turns into -1
};
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

bool Accepted(int32_t answer) {
    return answer >= 0;
}
bool Listed(int32_t answer) {
    return answer == ZAV_STATUS_OK || answer == ZAV_STATUS_INFO_INCOMPLETE;
}
void RequestBitRateAnswers(FakeSource& source, int32_t answer) {
    source.onRequest = [answer](int32_t code, void*) -> int32_t {
        return code == ZAV_REQUEST_BIT_RATE ? answer : ZAV_STATUS_OK;
    };
}

// clang-format off
const AnswerCase kCases[] = {
    {"CreateOpen", ZavFunction::zavCreateAudioStream, true,
     [](FakeSource& s, int32_t a) { s.openAnswer = a; },
     [](AudioStream** st, const AudioSource* t) { return zavCreateAudioStream(st, t); },
     nullptr, ZAV_STATUS_CREATE_REFUSED, ZAV_STATUS_CONNECT_REFUSED},
    {"CreateStreamList", ZavFunction::zavCreateAudioStream, true,
     [](FakeSource& s, int32_t a) { s.infoAnswers = {ZAV_STATUS_OK, a}; },
     [](AudioStream** st, const AudioSource* t) { return zavCreateAudioStream(st, t); },
     Listed, ZAV_STATUS_OUT_OF_MEMORY, -5},
    {"Connect", ZavFunction::zavConnectAudioStream, false,
     [](FakeSource& s, int32_t a) { s.openAnswer = a; },
     [](AudioStream** st, const AudioSource*) {
         zavDisconnectAudioStream(*st);
         return zavConnectAudioStream(*st);
     },
     nullptr, ZAV_STATUS_CONNECT_REFUSED, ZAV_STATUS_SET_POSITION_REFUSED},
    {"Disconnect", ZavFunction::zavDisconnectAudioStream, false,
     [](FakeSource& s, int32_t a) { s.closeAnswer = a; },
     [](AudioStream** st, const AudioSource*) { return zavDisconnectAudioStream(*st); },
     nullptr, ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_CONNECT_REFUSED},
    {"Test", ZavFunction::zavTestAudioStream, false,
     [](FakeSource& s, int32_t a) { s.infoAnswer = a; },
     [](AudioStream** st, const AudioSource*) {
         AudioSourceInfo record{};
         return zavTestAudioStream(*st, &record);
     },
     nullptr, ZAV_STATUS_INFO_INCOMPLETE, ZAV_STATUS_CONNECT_REFUSED},
    {"SetActiveLayer", ZavFunction::zavSetActiveAudioLayer, false,
     [](FakeSource& s, int32_t a) { s.requestAnswer = a; },
     [](AudioStream** st, const AudioSource*) { return zavSetActiveAudioLayer(*st, 0x1C1); },
     nullptr, ZAV_STATUS_NOT_READY, ZAV_STATUS_INFO_INCOMPLETE},
    {"GetActiveLayer", ZavFunction::zavGetActiveAudioLayer, false,
     [](FakeSource& s, int32_t a) { s.queryAnswer = a; },
     [](AudioStream** st, const AudioSource*) {
         int32_t identifier = 0;
         return zavGetActiveAudioLayer(*st, &identifier);
     },
     nullptr, ZAV_STATUS_INVALID_ARGUMENT, ZAV_STATUS_NOT_READY},
    {"SetRate", ZavFunction::zavSetRateAudioPosition, false,
     [](FakeSource& s, int32_t a) { s.setRateAnswer = a; },
     [](AudioStream** st, const AudioSource*) { return zavSetRateAudioPosition(*st, 0.0); },
     Accepted, ZAV_STATUS_SET_POSITION_REFUSED, ZAV_STATUS_POSITION_UNAVAILABLE},
    // A bit rate request refused in any way, even with a positive answer, ends the set.
    {"SetTimeBitRate", ZavFunction::zavSetTimeAudioPosition, false,
     [](FakeSource& s, int32_t a) { RequestBitRateAnswers(s, a); },
     [](AudioStream** st, const AudioSource*) { return zavSetTimeAudioPosition(*st, 0.0); },
     nullptr, ZAV_STATUS_NOT_SUPPORTED, 1},
    {"SetTime", ZavFunction::zavSetTimeAudioPosition, false,
     [](FakeSource& s, int32_t a) { s.setTimeAnswer = a; },
     [](AudioStream** st, const AudioSource*) { return zavSetTimeAudioPosition(*st, 0.0); },
     Accepted, ZAV_STATUS_SET_POSITION_REFUSED, ZAV_STATUS_POSITION_UNAVAILABLE},
    {"SetAbs", ZavFunction::zavSetAbsAudioPosition, false,
     [](FakeSource& s, int32_t a) { s.setAbsAnswer = a; },
     [](AudioStream** st, const AudioSource*) {
         return zavSetAbsAudioPosition(*st, AudioAbsPosition{{0, 0, 0}});
     },
     Accepted, ZAV_STATUS_UNSUPPORTED_STREAM, ZAV_STATUS_END_OF_STREAM},
    {"GetRate", ZavFunction::zavGetRateAudioPosition, false,
     [](FakeSource& s, int32_t a) { s.getRateAnswer = a; },
     [](AudioStream** st, const AudioSource*) {
         double position = 0.0;
         return zavGetRateAudioPosition(*st, &position);
     },
     nullptr, ZAV_STATUS_POSITION_UNAVAILABLE, ZAV_STATUS_SET_POSITION_REFUSED},
    // Any bit rate request the source does not refuse lets the time get go on.
    {"GetTimeBitRate", ZavFunction::zavGetTimeAudioPosition, false,
     [](FakeSource& s, int32_t a) { RequestBitRateAnswers(s, a); },
     [](AudioStream** st, const AudioSource*) {
         double seconds = 0.0;
         return zavGetTimeAudioPosition(*st, &seconds);
     },
     Accepted, ZAV_STATUS_POSITION_UNAVAILABLE, ZAV_STATUS_SET_POSITION_REFUSED},
    {"GetTime", ZavFunction::zavGetTimeAudioPosition, false,
     [](FakeSource& s, int32_t a) { s.getTimeAnswer = a; },
     [](AudioStream** st, const AudioSource*) {
         double seconds = 0.0;
         return zavGetTimeAudioPosition(*st, &seconds);
     },
     nullptr, ZAV_STATUS_NOT_SUPPORTED, ZAV_STATUS_CONNECT_REFUSED},
    // Unlike the other two gets, the abs get does not pass on -3.
    {"GetAbs", ZavFunction::zavGetAbsAudioPosition, false,
     [](FakeSource& s, int32_t a) { s.getAbsAnswer = a; },
     [](AudioStream** st, const AudioSource*) {
         AudioAbsPosition position{};
         return zavGetAbsAudioPosition(*st, &position);
     },
     nullptr, ZAV_STATUS_POSITION_UNAVAILABLE, ZAV_STATUS_NOT_SUPPORTED},
};
// clang-format on

// Every status code of the interface, and a few that none of them is.
const int32_t kAnswers[] = {0,   -1,  -2,  -3,  -4,    -5,    -6,    -7,    -8,    -9, -14,
                            -15, -16, -19, -20, -1001, -1002, -1004, -1009, -1010, 1,  448};

// The call's result when the slot under test gives the answer and every other
// slot 0; the stream goes again afterwards.
int32_t ResultFor(const AnswerCase& c, int32_t answer) {
    FakeSource source;
    AudioStream* stream = nullptr;
    if (c.createsTheStream) {
        c.script(source, answer);
        const int32_t result = c.call(&stream, source.table());
        EXPECT_EQ(result == ZAV_STATUS_OK, stream != nullptr) << "answer " << answer;
        if (stream) {
            EXPECT_EQ(zavDestroyAudioStream(stream), ZAV_STATUS_OK);
        }
        return result;
    }
    EXPECT_EQ(zavCreateAudioStream(&stream, source.table()), ZAV_STATUS_OK);
    if (!stream) return ZAV_STATUS_FAILED;
    c.script(source, answer);
    const int32_t result = c.call(&stream, source.table());
    EXPECT_EQ(zavDestroyAudioStream(stream), ZAV_STATUS_OK) << "answer " << answer;
    return result;
}

class PassedCodes : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(PassedCodes, AnAnswerOfTheListComesThroughAndAnotherBecomesFailed) {
    const AnswerCase& c = GetParam();
    ASSERT_TRUE(RulesOf(c.function).passed.Contains(c.passed));
    EXPECT_EQ(ResultFor(c, c.passed), c.passed);
    EXPECT_EQ(ResultFor(c, c.refused), ZAV_STATUS_FAILED);
}

TEST_P(PassedCodes, EveryAnswerGoesThroughTheFunctionsCodes) {
    const AnswerCase& c = GetParam();
    for (int32_t answer : kAnswers) {
        const bool goesOn = c.goesOn ? c.goesOn(answer) : answer == ZAV_STATUS_OK;
        const int32_t expected = goesOn ? ZAV_STATUS_OK : PassOn(c.function, answer);
        EXPECT_EQ(ResultFor(c, answer), expected) << "answer " << answer;
    }
}

INSTANTIATE_TEST_SUITE_P(SourceAnswers, PassedCodes, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
