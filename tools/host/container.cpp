// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/container.h"

#include <cstdio>

#include "tools/host/elementary_stream.h"
#include "tools/host/program_stream.h"
#include "tools/host/transport_stream.h"

namespace zavhost {

// Picks the container type by content and maps stream identifiers between the container's
// numbering and the library's. Both lookups search a fresh Streams() list and take the first
// match, so they follow whatever the concrete container lists.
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
    // Entries the library cannot select all carry libraryId 0, so searching for 0 would return an
    // arbitrary one of them.
    if (libraryId == 0) return std::nullopt;
    for (const StreamEntry& e : Streams())
        if (e.libraryId == libraryId) return e.identifier;
    return std::nullopt;
}

std::unique_ptr<Container> OpenContainer(ByteStream& bytes,
                                         const std::function<void(uint64_t)>& prepare) {
    if (ProgramStream::Detect(bytes)) {
        // prepare has to run before the constructor, which already reads ahead to list the
        // streams.
        if (prepare) prepare(ProgramStream::kListingLimit);
        return std::make_unique<ProgramStream>(bytes);
    }
    if (std::optional<TransportLayout> layout = TransportStream::Detect(bytes)) {
        if (prepare) prepare(TransportStream::kListingLimit);
        return std::make_unique<TransportStream>(bytes, *layout);
    }
    return std::make_unique<ElementaryStream>(bytes);
}

} // namespace zavhost
