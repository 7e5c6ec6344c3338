// SPDX-License-Identifier: BSD-2-Clause
// The decoding benchmark: both zav builds at every processor level this
// machine has, libmpg123 and libavcodec, each decoding the same files from
// memory, interleaved in rounds; then the same with N streams on N threads.
//
//   zav_bench [options] FILE...     (zav_bench --help lists the options)
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/cpu/cpu_level.h"
#include "bench/bench_rows.h"
#include "bench/machine.h"
#include "bench/options.h"
#include "bench/report.h"

namespace {

// Loads the files, starts one worker per row, decodes everything once as a check, then runs the
// timed rounds and prints the tables. The files come first because each worker is constructed with
// them. One set of workers serves both tables: the scaling list points to some of the same
// objects, and each list has labels in matching order. A failure during setup ends the program
// with 2, while a false result from a later step only clears ok, so the tables still appear and
// the exit code is 1.
std::string ProgramDir() {
    char path[4096];
    // readlink writes no terminating zero, so the string is built from the returned length. For
    // /opt/zav/bin/zav_bench the result is /opt/zav/bin, and main's default library folder becomes
    // /opt/zav/bin/../lib.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string text(path, size_t(n));
    return text.substr(0, text.find_last_of('/'));
}

std::vector<std::string> AllLevels() {
    std::vector<std::string> levels;
    // Ascending and including the detected level, so the highest comes last, the place from which
    // BenchRows picks the level for the scaling table.
    for (int level = kCpuC; level <= DetectedCpuLevel(); level++)
        levels.push_back(CpuLevelName(CpuLevel(level)));
    return levels;
}

// mpg123's automatic choice goes into its label.
std::string RowLabel(const BenchRow& row, const Worker& worker) {
    // An empty decoder name means mpg123 chose for itself; the generic row names its decoder and
    // keeps its plain label.
    const bool chosen =
        row.choice.kind == DecoderChoice::kMpg123 && row.choice.mpg123Decoder.empty();
    return chosen ? row.choice.label + " (" + worker.detail() + ")" : row.choice.label;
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
    std::string levelList;
    for (const std::string& level : levels) levelList += (levelList.empty() ? "" : " ") + level;
    std::printf("Processor: %s, %u logical CPUs; zav levels: %s; load average at the start: %s.\n",
                ProcessorName().c_str(), std::thread::hardware_concurrency(), levelList.c_str(),
                LoadAverage().c_str());
    std::printf("Each decoder in a process of its own, every file already in memory; timed: one "
                "stream from open to close, 16-bit interleaved output unless said otherwise.\n");

    // owned keeps the workers alive, and the other two lists hold plain pointers. Through
    // unique_ptr each worker stays at its address while owned grows.
    std::vector<std::unique_ptr<Worker>> owned;
    std::vector<Worker*> workers, scaling;
    ReportRows all, scaled;
    for (const BenchRow& row : rows) {
        owned.push_back(std::make_unique<Worker>(row.choice, files));
        Worker* worker = owned.back().get();
        // For a worker that did not start, detail() is printed as the reason; RowLabel uses the
        // same call for the decoder mpg123 chose.
        if (!worker->started()) {
            std::fprintf(stderr, "zav_bench: %s did not start: %s\n", row.choice.label.c_str(),
                         worker->detail());
            return 2;
        }
        // Taken before the push_back, so the size is this row's own index.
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
    RoundTimes times;
    // The call stands before "&& ok" so that the rounds run even when the check failed; the other
    // way round they would be skipped.
    ok = RunRounds("decoding", workers, files.size(), options.rounds, {1}, &times) && ok;
    PrintDecodeTables(files, times, all, options.rounds);
    // With a single stream count there is nothing to compare, so the scaling rounds are left out.
    if (options.scalingRounds > 0 && options.streams.size() > 1) {
        RoundTimes scalingTimes;
        ok = RunRounds("scaling", scaling, files.size(), options.scalingRounds, options.streams,
                       &scalingTimes) &&
             ok;
        PrintScalingTable(files, scalingTimes, scaled, options.scalingRounds);
    }
    std::printf("Load average at the end: %s.\n", LoadAverage().c_str());
    if (!ok) std::printf("zav_bench: INCOMPLETE, see the failures above\n");
    return ok ? 0 : 1;
}
