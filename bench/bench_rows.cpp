// SPDX-License-Identifier: BSD-2-Clause
#include "bench/bench_rows.h"

// Lists the rows in table order: the generic build at every level, then the optimised build at
// every level, then the two library pairs. Each pair shares one BenchRow that is pushed, altered
// and pushed again, so a field set for the first row carries into the second unless it is reset.
std::vector<BenchRow> BenchRows(const std::string& libDir, const std::vector<std::string>& levels) {
    std::vector<BenchRow> rows;
    for (zavhost::LibraryBuild build :
         {zavhost::LibraryBuild::kGeneric, zavhost::LibraryBuild::kOptimised})
        for (size_t i = 0; i < levels.size(); i++) {
            const std::string name = build == zavhost::LibraryBuild::kGeneric ? "zavgen" : "zavopt";
            BenchRow row;
            row.choice.kind = DecoderChoice::kZav;
            row.choice.label = name + " " + levels[i];
            row.choice.library = libDir + "/" + zavhost::Library::FileName(build);
            row.choice.build = build;
            row.choice.cpu = levels[i];
            // With two levels this holds at i = 1, once per build; an empty list gives no zav
            // rows.
            row.scaling = i + 1 == levels.size();
            rows.push_back(row);
        }
    BenchRow mpg123;
    mpg123.choice.kind = DecoderChoice::kMpg123;
    mpg123.choice.label = "mpg123 auto";
    mpg123.reference = mpg123.scaling = true;
    rows.push_back(mpg123);
    mpg123.choice.label = "mpg123 generic";
    mpg123.choice.mpg123Decoder = "generic";
    // Cleared so that the ratios keep a single reference row.
    mpg123.reference = mpg123.scaling = false;
    rows.push_back(mpg123);
    BenchRow avcodec;
    avcodec.choice.kind = DecoderChoice::kAvcodec;
    avcodec.choice.label = "avcodec float + s16";
    avcodec.scaling = true;
    rows.push_back(avcodec);
    avcodec.choice.label = "avcodec float, no s16";
    avcodec.choice.toS16 = false;
    avcodec.scaling = false;
    rows.push_back(avcodec);
    return rows;
}
