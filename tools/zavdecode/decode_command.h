// SPDX-License-Identifier: BSD-2-Clause
// Decoding the inputs: one, or several on a pool of threads, each to its
// own output, with a summary line for several.
#pragma once

#include "tools/host/library_loader.h"
#include "tools/zavdecode/messages.h"
#include "tools/zavdecode/options.h"

namespace zavdecode {

int RunDecode(const Options& options, const zavhost::ZavApi& api, Messages& messages);

} // namespace zavdecode
