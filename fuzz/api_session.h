// SPDX-License-Identifier: BSD-2-Clause
// One run of the API-sequence fuzz target: a script of calls to the 31
// exported functions (with arguments at and beyond the edges of what they
// accept) on a stream over a hostile source, calls made again from inside
// the source's slots and the user callback, and checks of every answer
// against what the function may return.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/interface/zav.h"
#include "fuzz/byte_script.h"
#include "fuzz/hostile_source.h"

class ApiSession {
  public:
    ApiSession(ByteScript& script, HostileSource& source);
    ~ApiSession(); // destroys what the script left and checks that it goes

    // Runs operations until the script ends.
    void Run();

    enum class Fn; // the functions that take a stream, and creation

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
    void Call(Fn fn, AudioStream* target);
    void Check(Fn fn, AudioStream* target, bool live, int32_t code, int busyBefore);

    void Create();
    void Decode(AudioStream* target);
    void CopyFrame();
    void Convert(AudioStream* target);
    void ConfigureSource();
    void DamageBlock();
    AudioFrame* SomeFrame(bool written);
    void CheckBlock(const AudioFrame* frame) const;

    static void Reenter(void* context, HostileSource::Slot slot);
    static int32_t ZAV_CALL OnNotification(AudioNotification* n);
};
