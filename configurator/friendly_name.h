// SPDX-License-Identifier: BSD-2-Clause
// A filter's friendly name, as the device enumerator's property bag gives
// it, turned into the 8-bit text of the filter list. Names that do not fit
// the buffer are cut to fit.
#pragma once

#include <cstddef>

namespace velm {

// One friendly name in the filter list: 255 bytes of text and the terminator.
constexpr size_t kFriendlyNameBufferSize = 256;

// Writes the terminated 8-bit form of name into buffer (size bytes, at
// least 1), converted by the C runtime's wide-string conversion.
void ConvertFriendlyName(const wchar_t* name, char* buffer, size_t size);

} // namespace velm
