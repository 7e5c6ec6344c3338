// SPDX-License-Identifier: BSD-2-Clause
// libFuzzer target: the demultiplexer of MPEG-1 system and MPEG-2 program
// streams as zavdecode opens an input: detection, the stream listing, each
// stream selected and its payload read through in pieces, offsets mapped
// from the payload to the file and back, and the search for the first frame
// in the payload. The first byte says whether the bytes behave like a file
// or like a pipe, and how large the pieces are.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/tools/memory_stream.h"
#include "tools/host/audio_track.h"
#include "tools/host/program_stream.h"

using namespace zavhost;

namespace {

constexpr size_t kMaxStreams = 4;

// Reads the selected stream's payload from its start; every byte of it is a
// byte of the file, so there can be no more of them than the file has.
uint64_t ReadThrough(ProgramStream& ps, size_t piece, uint64_t fileSize) {
    std::vector<uint8_t> buffer(piece);
    uint64_t at = 0;
    for (;;) {
        size_t got = ps.Payload().ReadAt(at, buffer.data(), piece);
        if (got > piece) std::abort();
        if (got == 0) break;
        at += got;
        if (at > fileSize) std::abort();
    }
    return at;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    const uint64_t n = bytes.size();
    SystemUnit unit;
    ParseSystemUnit(bytes.data(), bytes.size(), &unit);

    MemoryStream file(bytes, data[0] & 1);
    if (!ProgramStream::Detect(file)) return 0; // zavdecode takes it for an elementary stream
    ProgramStream ps(file);
    std::vector<StreamEntry> streams = ps.Streams();
    const size_t piece = size_t(1) << (data[0] >> 1 & 15);
    for (size_t i = 0; i < streams.size() && i < kMaxStreams; i++) {
        if (!ps.Select(streams[i].identifier)) std::abort();
        uint64_t length = ReadThrough(ps, piece, n);
        // Offsets inside the payload lead into the file and back.
        for (uint64_t k : {uint64_t(0), length / 3, length / 2, length - 1}) {
            if (k >= length) continue;
            uint64_t inFile = ps.ToFileOffset(k);
            if (inFile >= n || ps.FromFileOffset(inFile) != k) std::abort();
        }
        std::string error;
        std::unique_ptr<AudioTrack> track = AudioTrack::Open(ps.Payload(), false, &error);
        if (track) track->Index().ExtendToEnd();
    }
    return 0;
}
