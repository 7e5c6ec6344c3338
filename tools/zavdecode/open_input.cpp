// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/open_input.h"

namespace zavdecode {

using zavhost::OpenContainer;

bool OpenInput(const std::string& path, OpenedInput* out, std::string* error) {
    out->file = FileInput::Open(path, error);
    if (!out->file) return false;
    FileInput& file = *out->file;
    out->container = OpenContainer(file, [&file](uint64_t lookAhead) {
        // The stream listing looks ahead before the payload is read from
        // the start; a pipe has to keep what it looks through.
        file.SetPipeRetention(size_t(lookAhead) + FileInput::kPipeRetention);
    });
    if (file.Failed()) {
        *error = "read error: " + file.ErrorText();
        return false;
    }
    return true;
}

bool OpenInput(const std::string& path, const Messages& m, OpenedInput* out) {
    std::string error;
    if (OpenInput(path, out, &error)) return true;
    m.Error("cannot open " + InputName(path) + ": " + error);
    return false;
}

} // namespace zavdecode
