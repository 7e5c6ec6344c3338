// SPDX-License-Identifier: BSD-2-Clause
#include "tests/support/vectors.h"

#include <algorithm>
#include <cstdlib>

#include "tests/support/test_data.h"

// Turns the manifest's rows into records with full paths to each stream and its reference decode;
// the second overload filters that list by exact layer name. The manifest is read again on each
// call, and the order of its rows is kept.
std::vector<ConformanceVector> ConformanceVectors() {
    std::vector<ConformanceVector> vectors;
    const std::string shared = SharedDir();
    if (shared.empty()) return vectors;
    const std::string dir = shared + "/vectors/";
    // file, layer, version, sample_rate, bitrates, modes, crc, frames, reference_bytes
    for (const std::vector<std::string>& row : ReadTsv(dir + "manifest.tsv")) {
        // Eight fields are needed because the frame count is row[7]; a shorter row is passed over.
        // The ninth column is not read.
        if (row.size() < 8 || row[0] == "file") continue; // the header line
        ConformanceVector v;
        v.file = row[0];
        v.layer = row[1];
        v.sampleRate = std::atoi(row[3].c_str());
        v.frames = size_t(std::strtoul(row[7].c_str(), nullptr, 10));
        v.path = dir + v.file;
        // The reference lies beside the stream under the same stem: l3-si.bit has l3-si.pcm.
        v.referencePath = dir + v.Stem() + ".pcm";
        vectors.push_back(v);
    }
    return vectors;
}

std::vector<ConformanceVector> ConformanceVectors(const std::vector<std::string>& layers) {
    std::vector<ConformanceVector> chosen;
    for (const ConformanceVector& v : ConformanceVectors())
        if (std::find(layers.begin(), layers.end(), v.layer) != layers.end()) chosen.push_back(v);
    return chosen;
}
