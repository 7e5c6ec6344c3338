// SPDX-License-Identifier: BSD-2-Clause
// Opening an input file (or standard input) as what it holds: the container
// is recognised by content: a pack header at the start makes the input a
// system or program stream, sync bytes every 188 (or 192) bytes a transport
// stream, anything else is taken for an elementary stream (whatever the file
// name says).
#pragma once

#include <memory>
#include <string>

#include "tools/host/container.h"
#include "tools/zavdecode/file_input.h"

namespace zavdecode {

struct OpenedInput {
    std::unique_ptr<FileInput> file;
    std::unique_ptr<Container> container;
};

// On failure returns false and says why in *error (without the file name).
bool OpenInput(const std::string& path, OpenedInput* out, std::string* error);

} // namespace zavdecode
