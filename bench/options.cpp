// SPDX-License-Identifier: BSD-2-Clause
#include "bench/options.h"

#include <cstdlib>

#include "audio/cpu/cpu_level.h"

namespace {

// Turns the command line into an Options. ParseOptions overwrites the values already in the struct
// as it walks the arguments, and checks them after the loop, so the order of options does not
// matter. List values pass through SplitCommas, which drops empty pieces: "1,,4" gives "1" and
// "4".
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) parts.push_back(text.substr(start, end - start));
        // Steps past the comma, or past the end after the last piece: for "a,b" start goes 0, 2,
        // 4, and 4 > 3 ends the loop.
        start = end + 1;
    }
    return parts;
}

} // namespace

void Usage(std::FILE* to) {
    std::fprintf(to, "usage: zav_bench [options] FILE...\n"
                     "  --rounds N          rounds of the decoding table (default 11)\n"
                     "  --scaling-rounds N  rounds of the scaling table, 0 for none (default 3)\n"
                     "  --streams LIST      thread counts of the scaling table (default 1,2,4,8)\n"
                     "  --levels LIST       zav processor levels (default: all this machine has)\n"
                     "  --lib-dir DIR       where libzavgen.so.1 and libzavopt.so.1 are (default\n"
                     "                      ../lib beside this program)\n");
}

// The caller's defaults must be in *options on entry; after a false return it may be partly
// overwritten.
bool ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help") {
            Usage(stdout);
            std::exit(0);
        } else if (arg == "--rounds" && hasValue) {
            options->rounds = std::atoi(argv[++i]);
        } else if (arg == "--scaling-rounds" && hasValue) {
            options->scalingRounds = std::atoi(argv[++i]);
        } else if (arg == "--streams" && hasValue) {
            options->streams.clear();
            for (const std::string& n : SplitCommas(argv[++i]))
                options->streams.push_back(std::atoi(n.c_str()));
        } else if (arg == "--levels" && hasValue) {
            options->levels = SplitCommas(argv[++i]);
        } else if (arg == "--lib-dir" && hasValue) {
            options->libDir = argv[++i];
        } else if (arg.rfind("--", 0) == 0) {
            // An option given last without its value also lands here, because hasValue is false.
            return false;
        } else {
            options->files.push_back(arg);
        }
    }
    // The list always starts with one stream: "4,8" becomes 1, 4, 8.
    if (options->streams.empty() || options->streams[0] != 1)
        options->streams.insert(options->streams.begin(), 1);
    // Text that is not a number became 0 in atoi and is refused here.
    for (int n : options->streams)
        if (n < 1) return false;
    // A negative level is an unknown name; one above the detected level cannot run here.
    for (const std::string& level : options->levels)
        if (CpuLevelFromName(level.c_str()) < 0 ||
            CpuLevelFromName(level.c_str()) > DetectedCpuLevel()) {
            std::fprintf(stderr, "zav_bench: level %s is not one this machine has\n",
                         level.c_str());
            return false;
        }
    return options->rounds > 0 && options->scalingRounds >= 0 && !options->files.empty();
}
