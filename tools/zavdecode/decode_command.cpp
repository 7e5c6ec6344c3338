// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/decode_command.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "tools/zavdecode/file_decode.h"
#include "tools/zavdecode/interruption.h"
#include "tools/zavdecode/session.h"
#include "tools/zavdecode/stream_description.h"

namespace zavdecode {

using zavhost::ZavApi;

namespace {

// Turns a list of inputs into decoded outputs. RunDecode names all outputs first, refuses a
// terminal or two inputs with one output, then makes the output folder, so a refused command line
// leaves no folder behind. A single input goes straight to DecodeFile and its status is returned.
// Several are shared out among threads through one atomic counter, and after the join their
// results are merged into one exit status and a summary line.
bool StdoutIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stdout));
#else
    return isatty(fileno(stdout));
#endif
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == S_IFDIR;
}

// Makes the folder and those above it that are missing.
bool MakeFolders(const std::string& path, std::string* error) {
    // Each separator, and the end of the path, closes a prefix to make: "out/a" gives "out" at 3
    // and "out/a" at 5. Starting at 1 keeps the prefix from being empty, so the leading slash of
    // "/x/y" is passed over and "/x" comes first.
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/' && path[at] != '\\') continue;
        std::string part = path.substr(0, at);
        if (IsFolder(part)) continue;
#ifdef _WIN32
        int made = _mkdir(part.c_str());
#else
        int made = mkdir(part.c_str(), 0777);
#endif
        // The cause before anything else can change errno.
        const int cause = errno;
        // A failed call is no error if the folder is there now, as when another process made it in
        // between.
        if (made != 0 && !IsFolder(part)) {
            *error = std::strerror(cause);
            return false;
        }
    }
    return true;
}

int Processors() {
    // The library may return 0 when the number is not known.
    unsigned n = std::thread::hardware_concurrency();
    return n ? int(n) : 1;
}

} // namespace

int RunDecode(const Options& o, const ZavApi& api, Messages& m) {
    std::vector<std::string> outputs;
    for (const std::string& input : o.inputs) outputs.push_back(OutputPathFor(o, input));
    // Binary audio never goes to a terminal, as compressors refuse to write
    // their output there.
    if (outputs.size() == 1 && outputs[0] == "-" && StdoutIsTerminal()) {
        m.Error(o.output.empty() ? "no output file for standard input, and standard output is a "
                                   "terminal: give -o FILE, or redirect standard output"
                                 : "audio is not written to a terminal: give -o FILE, or "
                                   "redirect standard output");
        return kExitUsage;
    }
    // Output path to the index of the first input that claimed it, so the message can name both
    // inputs.
    std::map<std::string, size_t> seen;
    for (size_t i = 0; i < outputs.size(); ++i) {
        auto [it, fresh] = seen.emplace(outputs[i], i);
        if (!fresh) {
            m.Error(InputName(o.inputs[it->second]) + " and " + InputName(o.inputs[i]) +
                    " would both be written to " + OutputName(outputs[i]));
            return kExitUsage;
        }
    }
    if (!o.outputDir.empty()) {
        std::string error;
        if (!MakeFolders(o.outputDir, &error)) {
            m.Error("cannot make the folder '" + o.outputDir + "': " + error);
            return kExitFailure;
        }
    }
    if (o.inputs.size() == 1) {
        Options one = o;
        one.input = o.inputs[0];
        return DecodeFile(one, outputs[0], api, m, true).status;
    }

    // Several files: each on its own, on a pool of threads. Messages name
    // their file; the library's streams are independent.
    const auto started = std::chrono::steady_clock::now();
    std::vector<DecodeResult> results(o.inputs.size());
    std::vector<bool> ran(o.inputs.size(), false);
    std::atomic<size_t> next{0};
    auto work = [&]() {
        // The atomic increment hands each index to one thread only, so no input is decoded twice.
        for (size_t i; (i = next++) < o.inputs.size();) {
            // An index taken after a stop request is given up with its ran entry still false,
            // which keeps it out of the totals.
            if (StopRequested()) return;
            Options one = o;
            one.input = o.inputs[i];
            results[i] = DecodeFile(one, outputs[i], api, m, false);
            ran[i] = true;
        }
    };
    // With jobs 0, 8 processors and 3 inputs this gives 3: two threads in the pool and the calling
    // one, which is why the loop below starts at 1.
    size_t threads = std::min<size_t>(size_t(o.jobs ? o.jobs : Processors()), o.inputs.size());
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();

    int status = kExitOk;
    size_t failed = 0, done = 0;
    double audio = 0;
    for (size_t i = 0; i < results.size(); ++i) {
        if (!ran[i]) continue;
        ++done;
        audio += results[i].seconds;
        // A failed file also counts as done, so 5 inputs with one failure read "5 of 5 files
        // decoded" and "1 failed".
        if (results[i].status != kExitOk) ++failed;
        status = WorseStatus(status, results[i].status);
    }
    if (StopRequested()) status = WorseStatus(status, StopExitStatus());
    double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char speed[64] = "";
    // 600 s of audio in 4 s gives "150.0x"; with no measurable time the text stays empty.
    if (elapsed > 0) std::snprintf(speed, sizeof speed, " (%.1fx real time)", audio / elapsed);
    char time[32];
    std::snprintf(time, sizeof time, "%.2f s", elapsed);
    std::string line = std::to_string(done) + " of " + std::to_string(o.inputs.size()) +
                       " files decoded, " + ClockText(audio) + " of audio in " + time + speed;
    line += failed ? ", " + std::to_string(failed) + " failed" : ", no failures";
    if (!o.quiet) m.Summary(line);
    return status;
}

} // namespace zavdecode
