// SPDX-License-Identifier: BSD-2-Clause
// The common start of --info and decoding: the input opened, the source on
// the wanted stream, a library stream created and the stream selected.
#pragma once

#include <memory>

#include "tools/zavdecode/container.h"
#include "tools/zavdecode/file_source.h"
#include "tools/host/library_stream.h"
#include "tools/zavdecode/messages.h"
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
    std::unique_ptr<FileSource> source;
    std::unique_ptr<LibraryStream> stream;
};

// Returns kExitOk, or the exit status after reporting the failure.
int OpenSession(const Options& options, const ZavApi& api, const Messages& messages, Session* s);

// The message for a stream the decoder refuses (-14).
std::string RefusalText(const AudioTrack& track, int32_t status);

// "0x1c0, 0x1c1"
std::string StreamListText(Container& container);

} // namespace zavdecode
