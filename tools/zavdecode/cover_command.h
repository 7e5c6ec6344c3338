// SPDX-License-Identifier: BSD-2-Clause
// --cover FILE: the front cover embedded in the input's tags, written to
// FILE as it is stored (JPEG, PNG, ...), before the input is decoded or
// described.
#pragma once

#include "tools/zavdecode/messages.h"
#include "tools/zavdecode/options.h"

namespace zavdecode {

// Returns 0, or the exit status after saying why no cover was written.
int RunCover(const Options& options, const Messages& messages);

} // namespace zavdecode
