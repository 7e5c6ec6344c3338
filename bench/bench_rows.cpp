// SPDX-License-Identifier: BSD-2-Clause
#include "bench/bench_rows.h"

std::vector<BenchRow> BenchRows(const std::string& libDir, const std::vector<std::string>& levels) {
    std::vector<BenchRow> rows;
    for (const char* build : {"zavgen", "zavopt"})
        for (const std::string& level : levels) {
            BenchRow row;
            row.spec.kind = DecoderSpec::kZav;
            row.spec.label = std::string(build) + " " + level;
            row.spec.library = libDir + "/lib" + build + ".so";
            row.spec.cpu = level;
            row.scaling = &level == &levels.back();
            rows.push_back(row);
        }
    BenchRow mpg123;
    mpg123.spec.kind = DecoderSpec::kMpg123;
    mpg123.spec.label = "mpg123 auto";
    mpg123.reference = mpg123.scaling = true;
    rows.push_back(mpg123);
    mpg123.spec.label = "mpg123 generic";
    mpg123.spec.mpg123Decoder = "generic";
    mpg123.reference = mpg123.scaling = false;
    rows.push_back(mpg123);
    BenchRow avcodec;
    avcodec.spec.kind = DecoderSpec::kAvcodec;
    avcodec.spec.label = "avcodec float + s16";
    avcodec.scaling = true;
    rows.push_back(avcodec);
    avcodec.spec.label = "avcodec float, no s16";
    avcodec.spec.toS16 = false;
    avcodec.scaling = false;
    rows.push_back(avcodec);
    return rows;
}
