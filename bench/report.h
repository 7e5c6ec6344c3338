// SPDX-License-Identifier: BSD-2-Clause
// The benchmark's output: the check of the first decodes, the tables of
// decoding times and ratios, and the scaling table.
#pragma once

#include <string>
#include <vector>

#include "bench/rounds.h"

struct ReportRows {
    std::vector<std::string> labels; // one per worker
    size_t reference = 0;            // the worker the ratios divide by
};

// Lists the files with their audio length, and checks that every decoder
// decoded every file to about the reference's length and that every
// processor level of one zav build gave the same PCM. False on a failure.
bool CheckFirstDecodes(const std::vector<Worker*>& workers, const std::vector<BenchFile>& files,
                       const FirstDecodes& first, const ReportRows& rows);
// From the CPU times of the first thread count (one stream).
void PrintDecodeTables(const std::vector<BenchFile>& files, const RoundTimes& times,
                       const ReportRows& rows, int rounds);
// rows.labels are those of the scaling workers; the ratios are to the first
// thread count, one stream.
void PrintScalingTable(const std::vector<BenchFile>& files, const RoundTimes& times,
                       const ReportRows& rows, int rounds);
