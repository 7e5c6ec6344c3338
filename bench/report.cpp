// SPDX-License-Identifier: BSD-2-Clause
#include "bench/report.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "bench/stats.h"
#include "bench/table.h"

namespace {

// Decoders differ in the frames they keep at the edges (the encoder's
// information frame, a last partial frame): a few frames either way.
constexpr int64_t kLengthTolerance = 2 * 1152;

// The heading of the label column, then one column per file in the order of files; the table rows
// must add their cells in that same order.
std::vector<std::string> Header(const char* first, const std::vector<BenchFile>& files) {
    std::vector<std::string> header = {first};
    for (const BenchFile& f : files) header.push_back(f.label);
    return header;
}

// The spread of the rounds over all cells: its median and its largest.
struct Noise {
    std::vector<double> spreads;
    double largest = 0;
    std::string where;
    void Add(const std::vector<double>& rounds, const std::string& cell) {
        const double s = RelativeSpread(rounds);
        spreads.push_back(s);
        // With >= instead of > a cell is named even if every spread is 0; among equal spreads the
        // last one added is named.
        if (s >= largest) largest = s, where = cell;
    }
    void Print(const char* what) const {
        std::printf(
            "Spread of the rounds of %s (interquartile range / median): median %.1f %%, largest "
            "%.1f %% (%s).\n\n",
            what, 100 * Median(spreads), 100 * largest, where.c_str());
    }
};

} // namespace

// Every failure is printed, not just the first, and the result is false if there was any. first,
// workers and rows.labels share one worker index, and rows.reference must be a valid one.
bool CheckFirstDecodes(const std::vector<Worker*>& workers, const std::vector<BenchFile>& files,
                       const FirstDecodes& first, const ReportRows& rows) {
    bool ok = true;
    std::printf("Files:");
    for (size_t f = 0; f < files.size(); f++) {
        // The length and rate shown are those the reference decoder found. A rate of 0 is printed
        // as 0.0 s instead of being divided by.
        const WorkReply& ref = first[rows.reference][f];
        std::printf("%s %s (%.1f s, %d Hz, %.2f MB)", f ? "," : "", files[f].label.c_str(),
                    ref.sampleRate ? double(ref.samplesPerChannel) / ref.sampleRate : 0.0,
                    ref.sampleRate, double(files[f].size) / 1e6);
    }
    std::printf(".\n");
    for (size_t w = 0; w < workers.size(); w++)
        for (size_t f = 0; f < files.size(); f++) {
            const WorkReply& reply = first[w][f];
            const int64_t length = first[rows.reference][f].samplesPerChannel;
            // With a reference of 1000000 samples per channel, 997696 to 1002304 pass. The
            // reference is held against itself too, so for it this asks only that the decode
            // worked and gave some samples.
            if (reply.ok && reply.samplesPerChannel > 0 &&
                std::llabs(reply.samplesPerChannel - length) <= kLengthTolerance)
                continue;
            std::printf("INCOMPLETE: %s decoded %" PRId64 " samples per channel of %s, %s %" PRId64
                        ".\n",
                        rows.labels[w].c_str(), reply.samplesPerChannel, files[f].label.c_str(),
                        rows.labels[rows.reference].c_str(), length);
            ok = false;
        }
    // Every processor level of one build must give the PCM of the first listed.
    for (size_t w = 0; w < workers.size(); w++) {
        const DecoderChoice& choice = workers[w]->choice();
        // The PCM is compared within a zav build only; other decoders are held to the length
        // alone.
        if (choice.kind != DecoderChoice::kZav) continue;
        // Finds the first worker with the same library. The search needs no bound, because it
        // stops at w itself at the latest.
        size_t base = 0;
        while (workers[base]->choice().library != choice.library) base++;
        // The first worker of its build is what the others are compared with, so it has nothing to
        // check here.
        if (base == w) continue;
        // The hashes stand for the PCM, so first must come from a run with hashing on, as
        // DecodeOnce does it.
        for (size_t f = 0; f < files.size(); f++)
            if (first[w][f].pcmHash != first[base][f].pcmHash) {
                std::printf("PCM DIFFERS: %s from %s on %s.\n", rows.labels[w].c_str(),
                            rows.labels[base].c_str(), files[f].label.c_str());
                ok = false;
            }
    }
    std::printf("First decodes: %s.\n\n",
                ok ? "every decoder complete on every file; every zav level gives its build's PCM"
                   : "FAILURES above");
    return ok;
}

// Both tables are filled in one pass, as each ratio comes from the same medians as the
// milliseconds. A cell with median 0.050 s against a reference of 0.040 s shows 50.0 in the first
// table and 1.25 in the second.
void PrintDecodeTables(const std::vector<BenchFile>& files, const RoundTimes& rounds,
                       const ReportRows& rows, int roundCount) {
    // [worker][file][round], one stream.
    auto times = [&](size_t w, size_t f) -> const std::vector<double>& {
        // The last index picks the first thread count, so the rounds must have been run with one
        // stream there.
        return rounds.cpuSecondsPerStream[w][f][0];
    };
    Table ms{Header("decoder", files), {}}, ratio{Header("decoder", files), {}};
    Noise noise;
    for (size_t w = 0; w < rounds.cpuSecondsPerStream.size(); w++) {
        std::vector<std::string> msRow = {rows.labels[w]}, ratioRow = {rows.labels[w]};
        for (size_t f = 0; f < files.size(); f++) {
            // The median of no rounds is 0, so a reference that failed in every round gives ref 0
            // and a dash in the ratio table rather than a division by zero.
            const double t = Median(times(w, f)), ref = Median(times(rows.reference, f));
            msRow.push_back(times(w, f).empty() ? "-" : Format("%.1f", 1000 * t));
            ratioRow.push_back(times(w, f).empty() || ref <= 0 ? "-" : Format("%.2f", t / ref));
            // A cell with fewer than two rounds counts as spread 0 here, which lowers the printed
            // median of the spreads.
            noise.Add(times(w, f), rows.labels[w] + ", " + files[f].label);
        }
        ms.rows.push_back(msRow);
        ratio.rows.push_back(ratioRow);
    }
    std::printf("## Decoding time: CPU milliseconds of the decoding thread per file, median of %d "
                "rounds\n\n",
                roundCount);
    PrintMarkdown(ms);
    std::printf("## Time relative to %s\n\n", rows.labels[rows.reference].c_str());
    PrintMarkdown(ratio);
    noise.Print("the decoding times");
}

// Makes one row per worker and thread count, each cell relative to the same worker's own run at
// index 0. rows.reference plays no part, so the figures tell how a decoder scales, not how fast it
// is.
void PrintScalingTable(const std::vector<BenchFile>& files, const RoundTimes& times,
                       const ReportRows& rows, int rounds) {
    std::vector<std::string> header = Header("decoder", files);
    // The thread count is the second cell of each row, so its heading goes in behind the first.
    header.insert(header.begin() + 1, "streams");
    Table table{header, {}};
    Noise noise;
    // Thread counts start at index 1, as index 0 is the baseline. If it is the only count, the
    // table has a header and no rows.
    for (size_t w = 0; w < times.wallSeconds.size(); w++)
        for (size_t c = 1; c < times.streams.size(); c++) {
            const int n = times.streams[c];
            std::vector<std::string> row = {rows.labels[w], Format("%d", n)};
            for (size_t f = 0; f < files.size(); f++) {
                const auto& wall = times.wallSeconds[w][f];
                const auto& cpu = times.cpuSecondsPerStream[w][f];
                // Index 0 is taken to be one stream; ParseOptions sees to that by putting 1 in
                // front where it is not already first.
                const double wall1 = Median(wall[0]), wallN = Median(wall[c]);
                const double cpu1 = Median(cpu[0]), cpuN = Median(cpu[c]);
                // n streams do n times the work, hence the factor. With 4 streams, a wall time of
                // 2.0 s for one and 2.5 s for four gives 4 * 2.0 / 2.5 = 3.20; CPU times of 2.0 s
                // and 2.2 s per stream give 1.10, shown as "3.20 (1.10)". A zero median, as from
                // no successful round, gives a dash.
                row.push_back(wallN > 0 && cpu1 > 0
                                  ? Format("%.2f (%.2f)", n * wall1 / wallN, cpuN / cpu1)
                                  : "-");
                // Only the wall times of the N-stream runs enter the spread, not the CPU times or
                // the baseline.
                noise.Add(wall[c],
                          rows.labels[w] + ", " + Format("%d", n) + " streams, " + files[f].label);
            }
            table.rows.push_back(row);
        }
    std::printf("## Scaling: N streams on N threads, throughput relative to one thread (wall "
                "time; in brackets the CPU time per stream relative to one thread), median of %d "
                "rounds\n\n",
                rounds);
    PrintMarkdown(table);
    noise.Print("the scaling wall times");
}
