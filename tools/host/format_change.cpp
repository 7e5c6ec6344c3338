// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/format_change.h"

#include <algorithm>
#include <optional>

namespace zavhost {

// Tests whether the frame after a block begins another format and, if so, moves source there and
// creates a library stream; null with a zero status means the current one goes on.
std::unique_ptr<LibraryStream> TakeUpAtFormatChange(const ZavApi& api, FileSource& source,
                                                    uint64_t frameEnd, int32_t* status) {
    *status = 0;
    if (source.Input().IsMultiplex()) return nullptr;
    FrameIndex& index = source.Track().Index();
    // One format as far as the walk has come, and it has come past here.
    if (index.Formats().size() <= 1 && index.Reached(frameEnd)) return nullptr;
    // This lookup walks the index as far as needed, so the change list read after it already
    // covers the next frame.
    const std::optional<uint64_t> next = index.FirstStartAtOrAfter(frameEnd);
    const std::vector<FrameIndex::FormatChange>& changes = index.Formats();
    if (!next ||
        std::none_of(changes.begin(), changes.end(), [&](const FrameIndex::FormatChange& change) {
            // The entry for frame 0 only records the first format.
            return change.frame > 0 && change.offset == *next;
        }))
        return nullptr;
    auto stream = std::make_unique<LibraryStream>(api);
    *status =
        source.TakeUpAt(*next) ? stream->Create(source.Table()) : ZAV_STATUS_SET_POSITION_REFUSED;
    if (*status != 0) return nullptr;
    return stream;
}

} // namespace zavhost
