// SPDX-License-Identifier: BSD-2-Clause
// The common start of --info and decoding: the input opened, the source on
// the wanted stream, a library stream created and the stream selected.
#pragma once

#include <memory>

#include "tools/host/container.h"
#include "tools/host/file_source.h"
#include "tools/zavdecode/open_input.h"
#include "tools/host/library_stream.h"
#include "tools/zavdecode/messages.h"
#include "tools/zavdecode/metadata.h"
#include "tools/zavdecode/options.h"

namespace zavdecode {

// 128 + N is what shells report for a program ended by signal N: 130 for an
// interrupt, 141 for a closed pipe (SIGPIPE).
enum {
    kExitOk = 0,
    kExitUsage = 1,
    kExitFailure = 2,
    kExitDamaged = 3,
    kExitInterrupted = 130,
    kExitBrokenPipe = 141
};

// Of two files' statuses, the one a batch reports: a stop, then failures,
// then damage, then success.
int WorseStatus(int a, int b);

struct Session {
    OpenedInput input;
    // With --info, the tags at the start of a plain file, read before the
    // audio is looked for (a pipe lets go of what lies far behind).
    std::vector<TagContents> leadingTags;
    std::unique_ptr<zavhost::FileSource> source;
    std::unique_ptr<zavhost::LibraryStream> stream;
};

// Returns kExitOk, or the exit status after reporting the failure.
int OpenSession(const Options& options, const zavhost::ZavApi& api, const Messages& messages,
                Session* s);

// The message for a stream the decoder refuses (-14).
std::string RefusalText(const zavhost::AudioTrack& track, int32_t status);

// "0 (0x1c0), 1 (0x1c1), 2 (0x104, AC-3 audio)": the numbers --stream takes
std::string StreamListText(zavhost::Container& container);

} // namespace zavdecode
