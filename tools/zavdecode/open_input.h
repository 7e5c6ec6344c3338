// SPDX-License-Identifier: BSD-2-Clause
// Opening an input file (or standard input) as the container it holds
// (OpenContainer, container.h).
#pragma once

#include <memory>
#include <string>

#include "tools/host/container.h"
#include "tools/zavdecode/file_input.h"
#include "tools/zavdecode/messages.h"

namespace zavdecode {

struct OpenedInput {
    std::unique_ptr<FileInput> file;
    std::unique_ptr<zavhost::Container> container;
};

// On failure returns false and says why in *error (without the file name).
bool OpenInput(const std::string& path, OpenedInput* out, std::string* error);
// The same for a command that has nothing to do without its input: on
// failure says so ("cannot open NAME: why").
bool OpenInput(const std::string& path, const Messages& m, OpenedInput* out);

} // namespace zavdecode
