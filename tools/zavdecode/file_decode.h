// SPDX-License-Identifier: BSD-2-Clause
// Decoding one input to its output: the main loop of zavdecode.
#pragma once

#include <string>

#include "tools/host/library_loader.h"
#include "tools/zavdecode/messages.h"
#include "tools/zavdecode/options.h"

namespace zavdecode {

struct DecodeResult {
    int status = 0;
    double seconds = 0; // of audio written
};

// Decodes options.input to outPath ("-": standard output). The progress
// line is drawn only with showProgress (and a terminal).
DecodeResult DecodeFile(const Options& options, const std::string& outPath,
                        const zavhost::ZavApi& api, Messages messages, bool showProgress);

} // namespace zavdecode
