// SPDX-License-Identifier: BSD-2-Clause
// The wrapper of every exported function: the handle check of its row in
// zav_functions.h, the fault guard around what the function does, and the
// row's codes applied to the result.
//
// The guard. Nothing in the library throws: the end of the input, a refused
// frame and a bad argument are results. The host's callbacks may: a source
// slot or a user callback written in C++ can throw through the library.
// Every call into the host restores the stream's state as the exception
// passes (host_calls.h), and the decoder holds nothing that needs releasing
// on the way, so the exception ends the exported call with -1 and leaves the
// stream usable. It is caught here, and nowhere else in the library.
#pragma once

#include <cstdint>

#include "audio/interface/function_rules.h"
#include "audio/interface/handle.h"

// body(), or -1 when it throws.
template <class Body> int32_t Guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return ZAV_STATUS_FAILED;
    }
}

// A function that takes a stream: the handle check's codes come back at
// once; then the body runs under the guard and its result goes through the
// function's codes.
template <ZavFunction F, class Body> int32_t ExportCall(const AudioStream* stream, Body&& body) {
    constexpr HandleCheck check = RulesOf(F).check;
    static_assert(check != HandleCheck::None, "the function's row names its handle check");
    const int32_t status = CheckStream(stream, check, RulesOf(F).requiresType1);
    if (status != ZAV_STATUS_OK) return status;
    return PassOn(F, Guarded(body));
}

// A function that takes no stream.
template <ZavFunction F, class Body> int32_t ExportCall(Body&& body) {
    static_assert(RulesOf(F).check == HandleCheck::None, "the function takes a stream");
    return PassOn(F, Guarded(body));
}
