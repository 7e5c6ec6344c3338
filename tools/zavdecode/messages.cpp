// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/messages.h"

#include <cstdio>

namespace zavdecode {

void Messages::Emit(const std::string& text) const {
    if (beforeMessage) beforeMessage(beforeMessageContext);
    std::fprintf(stderr, "zavdecode: %s\n", text.c_str());
    std::fflush(stderr);
}

void Messages::Error(const std::string& text) const {
    Emit(text);
}

void Messages::Warning(const std::string& text) const {
    if (!quiet) Emit("warning: " + text);
}

void Messages::Note(const std::string& text) const {
    if (verbose && !quiet) Emit(text);
}

std::string InputName(const std::string& path) {
    return path == "-" ? "standard input" : "'" + path + "'";
}

std::string OutputName(const std::string& path) {
    return path == "-" ? "standard output" : "'" + path + "'";
}

} // namespace zavdecode
