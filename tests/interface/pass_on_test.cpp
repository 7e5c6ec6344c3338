// SPDX-License-Identifier: BSD-2-Clause
// Each exported function passes on exactly the codes of its list; every other
// code becomes -1.
#include <ostream>
#include <set>

#include <gtest/gtest.h>

#include "audio/interface/handle.h"

namespace {

// A table pairs each exported function with the result codes it may return, and the parameterized
// test sends a fixed set of codes through PassOn for each row. A code in the row must come back
// unchanged, another must become the failure code. A separate test ties the table to the
// ZavFunction enumeration, so that no function goes without a row.
struct ListCase {
    const char* name;
    ZavFunction function;
    // Holds the whole list, not a sample: a code missing here is expected to come back as -1. A
    // code added here is tried only if kCodes has it too.
    std::set<int32_t> passed;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the row's name for the
// parameter instead of its raw bytes.
void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const ListCase kLists[] = {
    {"CreateAudioStream", ZavFunction::CreateAudioStream, {0, -2, -3, -6, -14, -19}},
    {"DestroyAudioStream", ZavFunction::DestroyAudioStream, {0, -7, -15, -16}},
    {"ConnectAudioStream", ZavFunction::ConnectAudioStream, {0, -7, -15, -16, -1004}},
    {"DisconnectAudioStream", ZavFunction::DisconnectAudioStream, {0, -7, -15, -16}},
    {"GetNextAudioFrame", ZavFunction::GetNextAudioFrame, {0, -7, -14, -15, -16, -20}},
    {"GetAudioStreamInfo", ZavFunction::GetAudioStreamInfo, {0, -7, -14, -15, -16}},
    {"GetAudioStreamInfo2", ZavFunction::GetAudioStreamInfo2, {0, -7, -14, -15, -16}},
    {"TestAudioStream", ZavFunction::TestAudioStream, {0, -7, -15, -16, -1009}},
    {"SetActiveAudioLayer", ZavFunction::SetActiveAudioLayer, {0, -7, -15, -16, -19}},
    {"GetActiveAudioLayer", ZavFunction::GetActiveAudioLayer, {0, -7, -15, -16}},
    {"SetRateAudioPosition", ZavFunction::SetRateAudioPosition, {0, -3, -7, -14, -15, -16, -1001}},
    {"SetTimeAudioPosition", ZavFunction::SetTimeAudioPosition, {0, -3, -7, -14, -15, -16, -1001}},
    {"SetAbsAudioPosition", ZavFunction::SetAbsAudioPosition, {0, -3, -7, -14, -15, -16, -1001}},
    {"GetRateAudioPosition", ZavFunction::GetRateAudioPosition, {0, -3, -7, -14, -15, -16, -1002}},
    {"GetTimeAudioPosition", ZavFunction::GetTimeAudioPosition, {0, -3, -7, -14, -15, -16, -1002}},
    {"GetAbsAudioPosition", ZavFunction::GetAbsAudioPosition, {0, -7, -14, -15, -16, -1002}},
    {"CreateAudioFrame", ZavFunction::CreateAudioFrame, {0, -2, -7}},
    {"CopyAudioFrame", ZavFunction::CopyAudioFrame, {0, -7}},
    {"DestroyAudioFrame", ZavFunction::DestroyAudioFrame, {0, -7}},
    {"InitAudioFrameConversion", ZavFunction::InitAudioFrameConversion, {0, -7}},
    {"ConvertAudioFrame", ZavFunction::ConvertAudioFrame, {0, -7, -19}},
    {"SetUserAudioCallback", ZavFunction::SetUserAudioCallback, {0, -7, -14, -15, -16}},
    {"SetAudioSP_DynRangeCompression", ZavFunction::SetAudioSP_DynRangeCompression, {0, -7}},
    {"GetAudioSP_DynRangeCompression", ZavFunction::GetAudioSP_DynRangeCompression, {0, -7}},
    {"SetAudioSP_System", ZavFunction::SetAudioSP_System, {0, -7}},
    {"GetAudioSP_System", ZavFunction::GetAudioSP_System, {0, -7}},
    {"SetAudioSP_PseudoSurround", ZavFunction::SetAudioSP_PseudoSurround, {-7, -8}},
    {"GetAudioSP_PseudoSurround", ZavFunction::GetAudioSP_PseudoSurround, {-7, -8}},
    {"SetAudioSP_SurroundType", ZavFunction::SetAudioSP_SurroundType, {-8}},
    {"GetAudioSP_SurroundType", ZavFunction::GetAudioSP_SurroundType, {-7, -8}},
    {"GetAudioLibraryVersion", ZavFunction::GetAudioLibraryVersion, {0, -7}},
};
// clang-format on

// Every status code of the interface, and a few that none of them is.
const int32_t kCodes[] = {0,   -1,  -2,  -3,  -4,    -5,    -6,    -7,    -8,    -9, -14,
                          -15, -16, -19, -20, -1001, -1002, -1004, -1009, -1010, 1,  448};

class PassOnTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(PassOnTest, ListedCodesPassAndOthersBecomeFailed) {
    const ListCase& c = GetParam();
    for (int32_t code : kCodes) {
        // For GetAbsAudioPosition, -1002 is in the row and stays -1002, while -3 is not and
        // becomes -1. Success gets no special treatment: the row of SetAudioSP_SurroundType holds
        // only -8, so even 0 must become -1.
        int32_t want = c.passed.count(code) ? code : ZAV_STATUS_FAILED;
        EXPECT_EQ(PassOn(c.function, code), want) << "code " << code;
    }
}

// The row's name becomes the suffix of the test's name, so it must be unique in the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryFunction, PassOnTest, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PassOn, OneListPerFunction) {
    // Count serves as the number of functions, so a function added to the enumeration before it
    // fails here until the table gets a row.
    EXPECT_EQ(sizeof kLists / sizeof kLists[0], size_t(ZavFunction::Count));
    // Row i must hold the function whose value is i. With the size check, this rules out a
    // function listed twice in place of another, which the size alone would miss.
    for (size_t i = 0; i < sizeof kLists / sizeof kLists[0]; i++)
        EXPECT_EQ(size_t(kLists[i].function), i) << kLists[i].name;
}

} // namespace
