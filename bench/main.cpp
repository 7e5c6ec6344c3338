// SPDX-License-Identifier: BSD-2-Clause
// The decoding benchmark: both zav builds at every processor level this
// machine has, libmpg123 and libavcodec, each decoding the same files from
// memory, interleaved in rounds; then the same with N streams on N threads.
//
//   zav_bench [options] FILE...     (zav_bench --help lists the options)
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/cpu/cpu_level.h"
#include "bench/bench_rows.h"
#include "bench/machine.h"
#include "bench/report.h"

namespace {

struct Options {
    int rounds = 11;
    int scalingRounds = 3;
    std::vector<int> streams = {1, 2, 4, 8};
    std::vector<std::string> levels; // empty: every level up to the detected one
    std::string libDir;              // empty: ../lib beside this program
    std::vector<std::string> files;
};

void Usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: zav_bench [options] FILE...\n"
                 "  --rounds N          rounds of the decoding table (default 11)\n"
                 "  --scaling-rounds N  rounds of the scaling table, 0 for none (default 3)\n"
                 "  --streams LIST      thread counts of the scaling table (default 1,2,4,8)\n"
                 "  --levels LIST       zav processor levels (default: all this machine has)\n"
                 "  --lib-dir DIR       where libzavgen.so and libzavopt.so are (default ../lib\n"
                 "                      beside this program)\n");
}

std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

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
            return false;
        } else {
            options->files.push_back(arg);
        }
    }
    if (options->streams.empty() || options->streams[0] != 1)
        options->streams.insert(options->streams.begin(), 1);
    for (int n : options->streams)
        if (n < 1) return false;
    for (const std::string& level : options->levels)
        if (CpuLevelFromName(level.c_str()) < 0 ||
            CpuLevelFromName(level.c_str()) > DetectedCpuLevel()) {
            std::fprintf(stderr, "zav_bench: level %s is not one this machine has\n",
                         level.c_str());
            return false;
        }
    return options->rounds > 0 && options->scalingRounds >= 0 && !options->files.empty();
}

std::string ProgramDir() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string text(path, size_t(n));
    return text.substr(0, text.find_last_of('/'));
}

std::vector<std::string> AllLevels() {
    std::vector<std::string> levels;
    for (int level = kCpuC; level <= DetectedCpuLevel(); level++)
        levels.push_back(CpuLevelName(CpuLevel(level)));
    return levels;
}

// mpg123's automatic choice goes into its label.
std::string RowLabel(const BenchRow& row, const Worker& worker) {
    const bool chosen = row.spec.kind == DecoderSpec::kMpg123 && row.spec.mpg123Decoder.empty();
    return chosen ? row.spec.label + " (" + worker.detail() + ")" : row.spec.label;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        Usage(stderr);
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN); // a worker that ends shows as a failed decode
    std::vector<BenchFile> files(options.files.size());
    for (size_t f = 0; f < files.size(); f++)
        if (!LoadBenchFile(options.files[f], &files[f])) {
            std::fprintf(stderr, "zav_bench: cannot read %s\n", options.files[f].c_str());
            return 2;
        }
    const std::vector<std::string> levels = options.levels.empty() ? AllLevels() : options.levels;
    const std::vector<BenchRow> rows =
        BenchRows(options.libDir.empty() ? ProgramDir() + "/../lib" : options.libDir, levels);

    std::printf("# zav decoding benchmark\n\n");
    std::printf("Processor: %s, %u logical CPUs; zav levels: ", ProcessorName().c_str(),
                std::thread::hardware_concurrency());
    for (const std::string& level : levels) std::printf("%s ", level.c_str());
    std::printf("; load average at the start: %s.\n", LoadAverage().c_str());
    std::printf("Each decoder in a process of its own, every file already in memory; timed: one "
                "stream from open to close, 16-bit interleaved output unless said otherwise.\n");

    std::vector<std::unique_ptr<Worker>> owned;
    std::vector<Worker*> workers, scaling;
    ReportRows all, scaled;
    for (const BenchRow& row : rows) {
        owned.push_back(std::make_unique<Worker>(row.spec, files));
        Worker* worker = owned.back().get();
        if (!worker->started()) {
            std::fprintf(stderr, "zav_bench: %s did not start: %s\n", row.spec.label.c_str(),
                         worker->detail());
            return 2;
        }
        if (row.reference) all.reference = workers.size();
        workers.push_back(worker);
        all.labels.push_back(RowLabel(row, *worker));
        if (row.scaling) {
            scaling.push_back(worker);
            scaled.labels.push_back(all.labels.back());
        }
    }

    const FirstDecodes first = DecodeOnce(workers, files.size());
    bool ok = CheckFirstDecodes(workers, files, first, all);
    DecodeTimes times;
    ok = RunDecodeRounds(workers, files.size(), options.rounds, &times) && ok;
    PrintDecodeTables(files, times, all, options.rounds);
    if (options.scalingRounds > 0 && options.streams.size() > 1) {
        ScalingTimes scalingTimes;
        ok = RunScalingRounds(scaling, files.size(), options.scalingRounds, options.streams,
                              &scalingTimes) &&
             ok;
        PrintScalingTable(files, scalingTimes, scaled, options.scalingRounds);
    }
    std::printf("Load average at the end: %s.\n", LoadAverage().c_str());
    if (!ok) std::printf("zav_bench: INCOMPLETE, see the failures above\n");
    return ok ? 0 : 1;
}
