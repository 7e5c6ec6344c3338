// SPDX-License-Identifier: BSD-2-Clause
// Every call from a stream into the host: the source's slots and the user
// callback. While the host runs, the stream counts as decoding, as it does
// for the whole of a decode: from inside any callback the idle-checked
// functions (destroy, connection, the sets, a nested decode) answer -16 and
// the plain-checked ones work. So no callback can free or reset the stream
// under the call that is waiting for it. The state the stream had is
// restored when the host returns, or throws.
//
// The read slot is called by RefillInput: during a decode, where the stream
// is decoding already, and through RefillWhileBusy from the decoder reset.
#pragma once

#include "audio/decoder/input_buffer.h"
#include "audio/interface/stream.h"

// The stream is decoding while the guard lives; afterwards it is in the state
// it had, or in stateAfter (a whole decode leaves it decoded, also when a host
// callback inside it threw).
class HostCallGuard {
  public:
    explicit HostCallGuard(AudioStream* stream) : HostCallGuard(stream, stream->state) {}
    HostCallGuard(AudioStream* stream, int32_t stateAfter) : stream_(stream), after_(stateAfter) {
        stream->state = kStateDecoding;
    }
    ~HostCallGuard() { stream_->state = after_; }
    HostCallGuard(const HostCallGuard&) = delete;
    HostCallGuard& operator=(const HostCallGuard&) = delete;

  private:
    AudioStream* stream_;
    int32_t after_;
};

inline int32_t SourceOpenClose(AudioStream* stream, int32_t mode) {
    HostCallGuard busy(stream);
    InputBuffer* input = stream->decoder.input;
    return input->source->openClose(input->source, &input->sourceHandle, mode);
}

inline int32_t SourceInformation(AudioStream* stream, AudioSourceInfo* info) {
    HostCallGuard busy(stream);
    const AudioSource* source = stream->decoder.input->source;
    return source->information(source, info);
}

// The gets tell the source how much of its last delivery the decoder has used.
inline int32_t SourceGetRate(AudioStream* stream, double* out) {
    HostCallGuard busy(stream);
    InputBuffer* input = stream->decoder.input;
    return input->source->getRatePosition(input->source, input->sourceHandle, InputOffset(input),
                                          out);
}

inline int32_t SourceGetTime(AudioStream* stream, int32_t consumed, double* out) {
    HostCallGuard busy(stream);
    InputBuffer* input = stream->decoder.input;
    return input->source->getTimePosition(input->source, input->sourceHandle, consumed, out);
}

inline int32_t SourceGetAbs(AudioStream* stream, AudioAbsPosition* out) {
    HostCallGuard busy(stream);
    InputBuffer* input = stream->decoder.input;
    return input->source->getAbsPosition(input->source, input->sourceHandle, InputOffset(input),
                                         out);
}

inline int32_t SourceSetRate(AudioStream* stream, const double* position) {
    HostCallGuard busy(stream);
    InputBuffer* input = stream->decoder.input;
    return input->source->setRatePosition(input->source, input->sourceHandle, position);
}

inline int32_t SourceSetTime(AudioStream* stream, const double* seconds) {
    HostCallGuard busy(stream);
    InputBuffer* input = stream->decoder.input;
    return input->source->setTimePosition(input->source, input->sourceHandle, seconds);
}

inline int32_t SourceSetAbs(AudioStream* stream, const AudioAbsPosition* position) {
    HostCallGuard busy(stream);
    InputBuffer* input = stream->decoder.input;
    return input->source->setAbsPosition(input->source, input->sourceHandle, position);
}

inline int32_t SourceQuery(AudioStream* stream, int32_t code, void* value) {
    HostCallGuard busy(stream);
    InputBuffer* input = stream->decoder.input;
    return input->source->query(input->source, input->sourceHandle, code, value);
}

inline int32_t SourceRequest(AudioStream* stream, int32_t code, void* value) {
    HostCallGuard busy(stream);
    InputBuffer* input = stream->decoder.input;
    return input->source->request(input->source, input->sourceHandle, code, value);
}

// RefillInput outside a decode: its count, 0 at the end of the input.
inline int32_t RefillWhileBusy(AudioStream* stream) {
    HostCallGuard busy(stream);
    return RefillInput(stream->decoder.input);
}

inline void CallUser(AudioStream* stream, AudioNotification* notification) {
    HostCallGuard busy(stream);
    stream->userCallback(notification);
}
