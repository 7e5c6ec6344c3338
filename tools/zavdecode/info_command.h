// SPDX-License-Identifier: BSD-2-Clause
// --info and --list-streams: describe instead of decoding.
#pragma once

#include "tools/host/library_loader.h"
#include "tools/zavdecode/messages.h"
#include "tools/zavdecode/options.h"

namespace zavdecode {

int RunInfo(const Options& options, const zavhost::ZavApi& api, const Messages& messages);
// Needs no library: the streams are described from their frame headers.
int RunListStreams(const Options& options, const Messages& messages);

} // namespace zavdecode
