// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/messages.h"

#include <cstdio>

namespace zavdecode {

// Writes messages to standard error, with the quiet and verbose flags tested in the callers of
// Emit. Emit runs the hook first and then builds the whole line, newline included, before its
// single fputs.
void Messages::Emit(const std::string& text) const {
    if (beforeMessage) beforeMessage(beforeMessageContext);
    std::string line = "zavdecode: " + text + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

void Messages::Error(const std::string& text) const {
    Emit(text);
}

void Messages::Warning(const std::string& text) const {
    if (!quiet) Emit("warning: " + text);
}

void Messages::Summary(const std::string& text) const {
    if (!quiet) Emit(text);
}

// quiet wins when both flags are set.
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
