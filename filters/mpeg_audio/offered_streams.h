// SPDX-License-Identifier: BSD-2-Clause
// The audio streams the filter offers through IAMStreamSelect. In pull mode
// they are the MPEG audio streams of the file's container that the library
// can select (a program or transport stream's first 32, in the order of
// zavdecode --list-streams, so that stream N here is zavdecode --stream N),
// or the one stream of an elementary file; in push mode, the one stream the
// splitter delivers. Each has a name for a player's menu and the media type
// of its first frame.
#pragma once

#include "filters/base/media_type.h"
#include "tools/host/container.h"

#include <string>
#include <vector>

namespace velm {

struct OfferedStream {
    int identifier = 0x1C0; // the container's: stream id or transport stream PID
    int libraryId = 0x1C0;  // by which the library selects it
    std::wstring name;      // "MPEG audio 0x1c1 (deu)"
    MediaType type;         // MPEG audio, with the rate and channels of its first frame
    bool opens = true;      // its MPEG audio could be found
};

// The streams of a container; it is left with none of them selected in
// particular (the caller selects the one to decode).
std::vector<OfferedStream> ListOfferedStreams(zavhost::Container& container);
// The one stream of a push connection, of this input type.
OfferedStream PushedStream(const AM_MEDIA_TYPE& type);

} // namespace velm
