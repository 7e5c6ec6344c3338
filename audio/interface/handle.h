// SPDX-License-Identifier: BSD-2-Clause
// Handle checks and the table of codes each exported function passes on.
#pragma once

#include <cstdint>

#include "audio/interface/stream.h"

// Null gives -7; unreadable memory or a record without the tag gives -15.
int32_t ValidateHandle(const AudioStream* stream);
// ValidateHandle, then -16 while a decode runs on the stream.
int32_t ValidateIdleHandle(const AudioStream* stream);

// The exported functions, in the order of the pass-through table.
enum class ZavFunction {
    CreateAudioStream,
    DestroyAudioStream,
    ConnectAudioStream,
    DisconnectAudioStream,
    GetNextAudioFrame,
    GetAudioStreamInfo,
    GetAudioStreamInfo2,
    TestAudioStream,
    SetActiveAudioLayer,
    GetActiveAudioLayer,
    SetRateAudioPosition,
    SetTimeAudioPosition,
    SetAbsAudioPosition,
    GetRateAudioPosition,
    GetTimeAudioPosition,
    GetAbsAudioPosition,
    CreateAudioFrame,
    CopyAudioFrame,
    DestroyAudioFrame,
    InitAudioFrameConversion,
    ConvertAudioFrame,
    SetUserAudioCallback,
    SetAudioSP_DynRangeCompression,
    GetAudioSP_DynRangeCompression,
    SetAudioSP_System,
    GetAudioSP_System,
    SetAudioSP_PseudoSurround,
    GetAudioSP_PseudoSurround,
    SetAudioSP_SurroundType,
    GetAudioSP_SurroundType,
    GetAudioLibraryVersion,
    Count
};

// code if the function passes it on, else -1.
int32_t PassOn(ZavFunction function, int32_t code);

// The common prologue of the stream functions: the handle check (idle or
// plain) and, where the function requires it, stream type 1. Returns 0 to go on.
enum class HandleCheck { Plain, Idle };
int32_t CheckStream(const AudioStream* stream, HandleCheck check, bool requireType);
