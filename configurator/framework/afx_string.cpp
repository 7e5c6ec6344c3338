// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/framework/afx_string.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

// Formats in two passes: a copy of the argument list measures the length, then the original fills
// a buffer with one byte more for the terminator. A formatting error leaves the text empty.
void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        va_end(args);
        text_.clear();
        return;
    }
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    // The old text is replaced last, so an argument may point into it.
    text_.assign(buffer.data(), static_cast<size_t>(length));
}
