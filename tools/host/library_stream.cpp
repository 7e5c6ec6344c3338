// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/library_stream.h"

#include <mutex>

namespace zavhost {

// Creates a stream in the library and puts status codes into words for messages. Create lets the
// library write the new stream into handle_, which the destructor later destroys if it is not
// null. The lock is held until the creation call has returned, and its status goes to the caller
// unchanged.
int32_t LibraryStream::Create(const AudioSource* source) {
    // One mutex for all LibraryStream objects, not one per object, since the creations to be kept
    // apart come from different objects. The language makes the initialisation of a local static
    // thread-safe.
    static std::mutex creation;
    std::lock_guard<std::mutex> lock(creation);
    return api_.zavCreateAudioStream(&handle_, source);
}

std::string StatusText(int32_t status) {
    const char* meaning = nullptr;
    switch (status) {
    case ZAV_STATUS_FAILED:
        meaning = "failed";
        break;
    case ZAV_STATUS_OUT_OF_MEMORY:
        meaning = "out of memory";
        break;
    case ZAV_STATUS_NOT_SUPPORTED:
        meaning = "not supported";
        break;
    case ZAV_STATUS_CREATE_REFUSED:
        meaning = "creation refused";
        break;
    case ZAV_STATUS_INVALID_ARGUMENT:
        meaning = "invalid argument";
        break;
    case ZAV_STATUS_NOT_IMPLEMENTED:
        meaning = "not implemented";
        break;
    case ZAV_STATUS_UNSUPPORTED_STREAM:
        meaning = "stream not supported";
        break;
    case ZAV_STATUS_INVALID_HANDLE:
        meaning = "invalid handle";
        break;
    case ZAV_STATUS_BUSY:
        meaning = "busy";
        break;
    case ZAV_STATUS_NOT_READY:
        meaning = "not ready";
        break;
    case ZAV_STATUS_END_OF_STREAM:
        meaning = "end of stream";
        break;
    case ZAV_STATUS_SET_POSITION_REFUSED:
        meaning = "position refused";
        break;
    case ZAV_STATUS_POSITION_UNAVAILABLE:
        meaning = "position unavailable";
        break;
    case ZAV_STATUS_CONNECT_REFUSED:
        meaning = "connection refused";
        break;
    case ZAV_STATUS_INFO_INCOMPLETE:
        meaning = "information incomplete";
        break;
    }
    // The number is part of the text in every case, so a code without a case above can still be
    // identified.
    std::string text = "status " + std::to_string(status);
    if (meaning) text += std::string(" (") + meaning + ")";
    return text;
}

} // namespace zavhost
