// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/open_input.h"

#include "tools/host/elementary_stream.h"
#include "tools/host/program_stream.h"
#include "tools/host/transport_stream.h"

namespace zavdecode {

bool OpenInput(const std::string& path, OpenedInput* out, std::string* error) {
    out->file = FileInput::Open(path, error);
    if (!out->file) return false;
    if (ProgramStream::Detect(*out->file)) {
        // The stream listing looks ahead before the payload is read from the
        // start; a pipe has to keep what it looks through.
        out->file->SetPipeRetention(ProgramStream::kListingLimit + FileInput::kPipeRetention);
        out->container = std::make_unique<ProgramStream>(*out->file);
    } else if (std::optional<TransportLayout> layout = TransportStream::Detect(*out->file)) {
        out->file->SetPipeRetention(TransportStream::kListingLimit + FileInput::kPipeRetention);
        out->container = std::make_unique<TransportStream>(*out->file, *layout);
    } else
        out->container = std::make_unique<ElementaryStream>(*out->file);
    if (out->file->Failed()) {
        *error = "read error: " + out->file->ErrorText();
        return false;
    }
    return true;
}

} // namespace zavdecode
