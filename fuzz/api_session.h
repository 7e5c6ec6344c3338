// SPDX-License-Identifier: BSD-2-Clause
// One run of the API-sequence fuzz target: a script of calls to the exported
// functions (with arguments at and beyond the edges of what they accept) on a
// stream over a hostile source, calls made again from inside the source's
// slots and the user callback, and checks of every answer against what the
// function may return: its row of the function list (zav_functions.h, as the
// library's rules table reads it), one call for each of its functions.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/interface/function_rules.h"
#include "audio/interface/zav.h"
#include "fuzz/byte_script.h"
#include "fuzz/hostile_source.h"

class ApiSession {
  public:
    ApiSession(ByteScript& script, HostileSource& source);
    ~ApiSession(); // destroys what the script left and checks that it goes

    // Runs operations until the script ends.
    void Run();

  private:
    ByteScript& script_;
    HostileSource& source_;
    AudioStream* stream_ = nullptr;
    AudioFrame* block_ = nullptr; // the stream's own record, once a decode handed it out
    std::vector<AudioFrame*> frames_;
    int depth_ = 0;           // callbacks in progress
    int decoding_ = 0;        // zavGetNextAudioFrame calls in progress
    int32_t compression_ = 0; // the settings as the library must report them
    int32_t system_ = 2;
    int32_t targetRate_ = 0; // of the last accepted conversion set-up
    bool userData_ = false;
    int32_t userDataValue_ = 0;
    bool userReenters_ = false;
    bool userThrows_ = false; // a C++ host's callback may throw

    void Step();
    // One call of fn on target, with arguments from the script, and the
    // checks of its answer.
    void Call(ZavFunction fn, AudioStream* target);
    void Check(ZavFunction fn, AudioStream* target, bool live, int32_t code, int busyBefore);

    // The call of one function (api_session.cpp has one for every function
    // of the list): its answer, checked by Call, or kNotCalled.
    template <ZavFunction F> int32_t Invoke(AudioStream* target);
    using Invocation = int32_t (ApiSession::*)(AudioStream* target);
    static const Invocation kInvocations[]; // by ZavFunction, made from the list
    int32_t SetSetting(AudioStream* target, int32_t (*set)(AudioStream*, int32_t), const char* name,
                       const int32_t* values, size_t count, bool (*accepts)(int32_t),
                       int32_t* stored);
    int32_t GetSetting(AudioStream* target, int32_t (*get)(AudioStream*, int32_t*),
                       const char* name, int32_t stored);
    int32_t GetUnimplemented(AudioStream* target, int32_t (*get)(AudioStream*, int32_t*),
                             const char* name);

    void Create();
    void ConfigureSource();
    void DamageBlock();
    AudioFrame* SomeFrame(bool written);
    void CheckBlock(const AudioFrame* frame) const;

    static void Reenter(void* context, HostileSource::Slot slot);
    static int32_t ZAV_CALL OnNotification(AudioNotification* n);
};
