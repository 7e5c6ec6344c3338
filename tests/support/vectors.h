// SPDX-License-Identifier: BSD-2-Clause
// The conformance vectors in ../shared/vectors, as its manifest lists them,
// each with its reference decode (16-bit little-endian, full scale 32768).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ConformanceVector {
    std::string file;  // as the manifest names it: l3-si.bit
    std::string layer; // "I", "II" or "III"
    int sampleRate = 0;
    size_t frames = 0;
    std::string path;          // the stream
    std::string referencePath; // its reference decode (.pcm)

    // The file's name without its extension: l3-si.
    std::string Stem() const { return file.substr(0, file.rfind('.')); }
};

// Every vector of the manifest; empty when ../shared/vectors is absent.
std::vector<ConformanceVector> ConformanceVectors();
// Those of the given layers ("I", "II", "III").
std::vector<ConformanceVector> ConformanceVectors(const std::vector<std::string>& layers);
