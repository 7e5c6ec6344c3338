// SPDX-License-Identifier: BSD-2-Clause
// Decoding INPUT to PCM: the main loop of zavdecode.
#pragma once

#include "tools/zavdecode/library_loader.h"
#include "tools/zavdecode/messages.h"
#include "tools/zavdecode/options.h"

namespace zavdecode {

int RunDecode(const Options& options, const ZavApi& api, Messages& messages);

// Set from a signal handler: finish the output cleanly and stop.
void RequestStop();

} // namespace zavdecode
