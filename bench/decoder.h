// SPDX-License-Identifier: BSD-2-Clause
// One way of decoding a file from memory to PCM: a library build of zav at
// a processor level, libmpg123 or libavcodec. Decode may run on several
// threads at once; each call decodes a stream of its own from open to close.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bench/bench_file.h"
#include "tools/host/library_loader.h"

struct DecodeOutcome {
    bool ok = false;
    int64_t samplesPerChannel = 0;
    int32_t sampleRate = 0;
    uint64_t pcmHash = 0; // of the 16-bit output, when asked for (0 without one)
};

class Decoder {
  public:
    virtual ~Decoder() = default;
    virtual DecodeOutcome Decode(const BenchFile& file, bool hashPcm) = 0;
    // What the decoder chose for itself (mpg123's SIMD decoder), or empty.
    virtual std::string Detail() const { return ""; }
};

struct DecoderChoice {
    enum Kind { kZav, kMpg123, kAvcodec } kind = kZav;
    std::string label;         // the row of the tables
    std::string library;       // kZav: path of libzavgen.so.1 or libzavopt.so.1
    std::string cpu;           // kZav: ZAV_CPU of the worker process; empty: uncapped
    std::string mpg123Decoder; // kMpg123: decoder name; empty: mpg123 chooses
    bool toS16 = true;         // kAvcodec: convert the float planes to interleaved int16
    // kZav: the build that library is, for the loader's messages.
    zavhost::LibraryBuild build = zavhost::LibraryBuild::kGeneric;
};

// Null with a message in *error when the decoder cannot be made.
std::unique_ptr<Decoder> MakeZavDecoder(const std::string& library, zavhost::LibraryBuild build,
                                        std::string* error);
std::unique_ptr<Decoder> MakeMpg123Decoder(const std::string& decoderName, std::string* error);
std::unique_ptr<Decoder> MakeAvcodecDecoder(bool toS16, std::string* error);
std::unique_ptr<Decoder> MakeDecoder(const DecoderChoice& choice, std::string* error);
