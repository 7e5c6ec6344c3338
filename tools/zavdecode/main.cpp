// SPDX-License-Identifier: BSD-2-Clause
// zavdecode: decodes MPEG audio files to WAV or raw PCM with the zav library.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/zavdecode/cover_command.h"
#include "tools/zavdecode/decode_command.h"
#include "tools/zavdecode/info_command.h"
#include "tools/zavdecode/interruption.h"
#include "tools/host/library_loader.h"
#include "tools/zavdecode/messages.h"
#include "tools/zavdecode/options.h"
#include "tools/zavdecode/session.h"

#ifndef ZAVDECODE_VERSION
// Used only if the build defines no version itself; a definition from the build must be a string
// literal too, since PrintVersion hands it to %s.
#define ZAVDECODE_VERSION "0"
#endif

namespace {

using namespace zavdecode;

// The program's own version goes out first and each later outcome returns kExitOk, so that
// --version succeeds even where the library cannot be loaded or has no version record.
int PrintVersion(const Options& o) {
    std::printf("zavdecode %s\n", ZAVDECODE_VERSION);
    zavhost::Library library;
    std::string error;
    if (!library.Load(o.library, &error)) {
        std::printf("library: not available: %s\n", error.c_str());
        return kExitOk;
    }
    const AudioLibraryVersion* v = nullptr;
    if (library.Api().zavGetAudioLibraryVersion(&v) != 0 || !v) {
        std::printf("library: %s: no version record\n", library.Path().c_str());
        return kExitOk;
    }
    // Either string of the record may be null, which %s must not be given.
    std::printf("library: %s: version %d.%d, build %s, built %s\n", library.Path().c_str(),
                v->major, v->minor, v->buildVariant ? v->buildVariant : "?",
                v->buildDate ? v->buildDate : "?");
    return kExitOk;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    Messages messages;
    ParseOutcome parsed = ParseOptions(args, &options);
    if (!parsed.ok) {
        messages.Error(parsed.error);
        std::fprintf(stderr, "Try 'zavdecode --help' for more information.\n");
        return kExitUsage;
    }
    messages.quiet = options.quiet;
    messages.verbose = options.verbose;
    // The first of help, version and stream listing that is set wins, and each returns before main
    // loads the library.
    if (options.help) {
        std::fputs(HelpText().c_str(), stdout);
        return kExitOk;
    }
    if (options.version) return PrintVersion(options);
    if (options.listStreams) return RunListStreams(options, messages);
    // The cover is an extra step: only a failure ends the program here, while status 0 goes on to
    // decoding or --info.
    if (!options.cover.empty())
        if (int status = RunCover(options, messages)) return status;

        // A closed pipe downstream ends the program through SIGPIPE, quietly, as
        // it ends other filters (the default action, which a parent may have
        // changed).
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_DFL);
#endif
    // From here on a first Ctrl-C records a request instead of ending the process, so what runs
    // below must look for it.
    InstallStopHandlers();

    // RunInfo and RunDecode work through this object's Api(), so it has to outlive both calls.
    zavhost::Library library;
    std::string error;
    if (!library.Load(options.library, &error)) {
        messages.Error(error);
        return kExitFailure;
    }
    messages.Note("library " + library.Path());
    if (options.info) return RunInfo(options, library.Api(), messages);
    return RunDecode(options, library.Api(), messages);
}
