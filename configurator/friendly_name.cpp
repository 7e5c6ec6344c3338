// SPDX-License-Identifier: BSD-2-Clause
#include "configurator/friendly_name.h"

#include <cstdio>
#include <cstring>

namespace velm {

void ConvertFriendlyName(const wchar_t* name, char* buffer, size_t size) {
    if (size == 0) return;
    buffer[0] = '\0';
    if (name == nullptr) return;
    // snprintf writes at most size bytes and always terminates; a name that
    // cannot be converted leaves whatever converted before it, or nothing.
    if (std::snprintf(buffer, size, "%ls", name) < 0) buffer[size - 1] = '\0';
}

} // namespace velm
