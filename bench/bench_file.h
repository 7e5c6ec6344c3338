// SPDX-License-Identifier: BSD-2-Clause
// A benchmark file, read into memory once before any timing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct BenchFile {
    std::string label; // the file name without folder and extension: a table column
    size_t size = 0;
    // size bytes, then zero bytes that libavcodec's parser may read past the end.
    std::vector<uint8_t> storage;
    const uint8_t* data() const { return storage.data(); }
};

bool LoadBenchFile(const std::string& path, BenchFile* out);
// The layer of the first frame header (1, 2 or 3), after any ID3v2 tag; 0 if none.
int FirstFrameLayer(const BenchFile& file);
