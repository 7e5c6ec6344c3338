// SPDX-License-Identifier: BSD-2-Clause
// What every exported function checks and returns, as zav_functions.h lists
// it: one row per function, in the list's order, for the export wrapper
// (export_call.h) and the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "audio/interface/zav.h"

// The stream handle check that comes before anything else (handle.h).
enum class HandleCheck { None, Plain, Idle };

enum class ZavFunction {
#define ZAV_FUNCTION(name, parameters, bytes, check, type, codes) name,
#include "audio/interface/zav_functions.h"
#undef ZAV_FUNCTION
    Count
};

// The codes a function returns as they are.
struct PassedCodes {
    static constexpr int kCapacity = 8;
    int32_t codes[kCapacity];
    int count;

    template <class... Codes>
    constexpr PassedCodes(Codes... passed) : codes{int32_t(passed)...}, count(sizeof...(passed)) {
        static_assert(sizeof...(passed) <= kCapacity, "room for every code a function passes on");
    }
    constexpr bool Contains(int32_t code) const {
        for (int i = 0; i < count; i++)
            if (codes[i] == code) return true;
        return false;
    }
};

struct FunctionRules {
    const char* name;
    HandleCheck check;
    bool requiresType1; // -1 at once for a stream whose stored type is not 1
    PassedCodes passed;
};

#define ZAV_RULES_CHECK_none HandleCheck::None
#define ZAV_RULES_CHECK_plain HandleCheck::Plain
#define ZAV_RULES_CHECK_idle HandleCheck::Idle
#define ZAV_RULES_TYPE_any false
#define ZAV_RULES_TYPE_type1 true
#define ZAV_RULES_CODES(...) PassedCodes(__VA_ARGS__)

constexpr FunctionRules kFunctionRules[] = {
#define ZAV_FUNCTION(name, parameters, bytes, check, type, codes)                                  \
    {#name, ZAV_RULES_CHECK_##check, ZAV_RULES_TYPE_##type, ZAV_RULES_CODES codes},
#include "audio/interface/zav_functions.h"
#undef ZAV_FUNCTION
};

#undef ZAV_RULES_CHECK_none
#undef ZAV_RULES_CHECK_plain
#undef ZAV_RULES_CHECK_idle
#undef ZAV_RULES_TYPE_any
#undef ZAV_RULES_TYPE_type1
#undef ZAV_RULES_CODES

constexpr const FunctionRules& RulesOf(ZavFunction function) {
    return kFunctionRules[size_t(function)];
}

// The code if the function passes it on, else -1.
constexpr int32_t PassOn(ZavFunction function, int32_t code) {
    return RulesOf(function).passed.Contains(code) ? code : ZAV_STATUS_FAILED;
}

// The handle check's codes come back as they are, and every list says so.
constexpr bool ListsHoldTheirCheckCodes() {
    for (const FunctionRules& rules : kFunctionRules) {
        if (rules.check == HandleCheck::None) continue;
        if (!rules.passed.Contains(ZAV_STATUS_INVALID_ARGUMENT) ||
            !rules.passed.Contains(ZAV_STATUS_INVALID_HANDLE))
            return false;
        if (rules.check == HandleCheck::Idle && !rules.passed.Contains(ZAV_STATUS_BUSY))
            return false;
    }
    return true;
}
static_assert(ListsHoldTheirCheckCodes(), "a function's codes include those of its handle check");

// The bytes a stdcall function of these parameters takes from the stack on
// 32-bit x86: each argument rounded up to 4, pointers 4.
template <class Parameter> constexpr int StdcallSlotBytes() {
    return std::is_pointer<Parameter>::value ? 4 : int(sizeof(Parameter) + 3) / 4 * 4;
}
template <class... Parameters>
constexpr int StdcallArgumentBytes(int32_t(ZAV_CALL*)(Parameters...)) {
    return (0 + ... + StdcallSlotBytes<Parameters>());
}

#define ZAV_FUNCTION(name, parameters, bytes, check, type, codes)                                  \
    static_assert(StdcallArgumentBytes(&::name) == bytes,                                          \
                  #name ": the argument bytes of its 32-bit decoration");
#include "audio/interface/zav_functions.h"
#undef ZAV_FUNCTION
