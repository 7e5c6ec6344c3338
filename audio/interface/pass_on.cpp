// SPDX-License-Identifier: BSD-2-Clause
// The codes each exported function returns as they are; every other code that
// reaches the end of a function becomes -1.
#include "audio/interface/handle.h"

namespace {

// Filters status codes through a constant table that holds one row per exported function. PassOn
// uses the function's enum value as the row index and scans that row for the code. Two static
// assertions tie the table's length and order to the enum, so a missing or misplaced row stops the
// build.
constexpr int kMaxCodes = 8;

// Only the first count entries of codes are meaningful. The rest are zero-filled, and zero is
// ZAV_STATUS_OK, so a count set too high would let success through for a function that does not
// list it.
struct CodeList {
    ZavFunction function;
    int count;
    int32_t codes[kMaxCodes];
};

// clang-format off
constexpr CodeList kPassedOn[] = {
    {ZavFunction::CreateAudioStream,          6, {0, -2, -3, -6, -14, -19}},
    {ZavFunction::DestroyAudioStream,         4, {0, -7, -15, -16}},
    {ZavFunction::ConnectAudioStream,         5, {0, -7, -15, -16, -1004}},
    {ZavFunction::DisconnectAudioStream,      4, {0, -7, -15, -16}},
    {ZavFunction::GetNextAudioFrame,          6, {0, -7, -14, -15, -16, -20}},
    {ZavFunction::GetAudioStreamInfo,         5, {0, -7, -14, -15, -16}},
    {ZavFunction::GetAudioStreamInfo2,        5, {0, -7, -14, -15, -16}},
    {ZavFunction::TestAudioStream,            5, {0, -7, -15, -16, -1009}},
    {ZavFunction::SetActiveAudioLayer,        5, {0, -7, -15, -16, -19}},
    {ZavFunction::GetActiveAudioLayer,        4, {0, -7, -15, -16}},
    {ZavFunction::SetRateAudioPosition,       7, {0, -3, -7, -14, -15, -16, -1001}},
    {ZavFunction::SetTimeAudioPosition,       7, {0, -3, -7, -14, -15, -16, -1001}},
    {ZavFunction::SetAbsAudioPosition,        7, {0, -3, -7, -14, -15, -16, -1001}},
    {ZavFunction::GetRateAudioPosition,       7, {0, -3, -7, -14, -15, -16, -1002}},
    {ZavFunction::GetTimeAudioPosition,       7, {0, -3, -7, -14, -15, -16, -1002}},
    {ZavFunction::GetAbsAudioPosition,        6, {0, -7, -14, -15, -16, -1002}},
    {ZavFunction::CreateAudioFrame,           3, {0, -2, -7}},
    {ZavFunction::CopyAudioFrame,             2, {0, -7}},
    {ZavFunction::DestroyAudioFrame,          2, {0, -7}},
    {ZavFunction::InitAudioFrameConversion,   2, {0, -7}},
    {ZavFunction::ConvertAudioFrame,          3, {0, -7, -19}},
    {ZavFunction::SetUserAudioCallback,       5, {0, -7, -14, -15, -16}},
    {ZavFunction::SetAudioSP_DynRangeCompression, 2, {0, -7}},
    {ZavFunction::GetAudioSP_DynRangeCompression, 2, {0, -7}},
    {ZavFunction::SetAudioSP_System,          2, {0, -7}},
    {ZavFunction::GetAudioSP_System,          2, {0, -7}},
    {ZavFunction::SetAudioSP_PseudoSurround,  2, {-7, -8}},
    {ZavFunction::GetAudioSP_PseudoSurround,  2, {-7, -8}},
    {ZavFunction::SetAudioSP_SurroundType,    1, {-8}},
    {ZavFunction::GetAudioSP_SurroundType,    2, {-7, -8}},
    {ZavFunction::GetAudioLibraryVersion,     2, {0, -7}},
};
// clang-format on

static_assert(sizeof kPassedOn / sizeof kPassedOn[0] == size_t(ZavFunction::Count),
              "one code list per exported function");

// Swapping two rows keeps the table's length right but would give each function the other's codes;
// comparing every row with its index catches that at compile time.
constexpr bool ListsInOrder() {
    for (size_t i = 0; i < size_t(ZavFunction::Count); i++)
        if (kPassedOn[i].function != ZavFunction(i)) return false;
    return true;
}
static_assert(ListsInOrder(), "code lists are indexed by function");

} // namespace

// The function must be a real enumerator, not Count, because it indexes the table directly. For
// SetActiveAudioLayer, -19 is listed and comes back as -19, while -3 is not and becomes -1. No row
// lists a positive code, so those become -1 as well.
int32_t PassOn(ZavFunction function, int32_t code) {
    const CodeList& list = kPassedOn[size_t(function)];
    for (int i = 0; i < list.count; i++)
        if (list.codes[i] == code) return code;
    return ZAV_STATUS_FAILED;
}
