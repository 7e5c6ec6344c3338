// SPDX-License-Identifier: BSD-2-Clause
// Files of other sample rates joined (with cat): where the format (version,
// layer, sampling rate) changes, the library's header search would take the
// first frame of the new format for damage and search on from inside it,
// which gives a block of garbage from a false sync word and loses real
// frames of the new part. A fresh library stream takes the stream up at
// that frame instead, as it takes up a file of its own.
#pragma once

#include <cstdint>
#include <memory>

#include "tools/host/file_source.h"
#include "tools/host/library_loader.h"
#include "tools/host/library_stream.h"

namespace zavhost {

// After a block whose frame ends at frameEnd (in the selected stream's
// bytes): where a new format begins with the next frame, a fresh library
// stream over source, whose first frame is that one; else null. *status is
// 0, or why the fresh stream could not be made (null then too). Not in a
// multiplex, where a new stream's creation selects the first audio stream
// before the wanted one.
std::unique_ptr<LibraryStream> TakeUpAtFormatChange(const ZavApi& api, FileSource& source,
                                                    uint64_t frameEnd, int32_t* status);

} // namespace zavhost
