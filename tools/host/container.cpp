// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/container.h"

#include <cstdio>

namespace zavdecode {

std::string StreamIdText(int identifier) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%03x", unsigned(identifier));
    return text;
}

int Container::LibraryIdOf(int identifier) {
    for (const StreamEntry& e : Streams())
        if (e.identifier == identifier) return e.libraryId;
    return 0;
}

std::optional<int> Container::IdentifierOfLibraryId(int libraryId) {
    if (libraryId == 0) return std::nullopt;
    for (const StreamEntry& e : Streams())
        if (e.libraryId == libraryId) return e.identifier;
    return std::nullopt;
}

} // namespace zavdecode
