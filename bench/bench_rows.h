// SPDX-License-Identifier: BSD-2-Clause
// The decoders the tables compare, one row each.
#pragma once

#include <string>
#include <vector>

#include "bench/decoder.h"

struct BenchRow {
    DecoderChoice choice;
    bool reference = false; // the ratios divide by this row: mpg123 choosing its decoder
    bool scaling = false;   // also in the scaling table
};

// zavgen and zavopt (libDir/libzavgen.so.1, libzavopt.so.1) at each of the given
// processor levels, the last of which also goes into the scaling table;
// libmpg123 choosing its decoder and with its generic one; libavcodec's float
// decoders with the conversion to interleaved 16-bit and without it.
std::vector<BenchRow> BenchRows(const std::string& libDir, const std::vector<std::string>& levels);
