// SPDX-License-Identifier: BSD-2-Clause
// libFuzzer target: the transport stream demultiplexer as zavdecode opens an
// input: detection (188- and 192-byte packets), the tables and the stream
// listing, each MPEG audio stream selected and its payload read through in
// pieces, offsets mapped from the payload to the file and back, the faults
// reported in order and within the payload, and the search for the first
// frame in the payload. The first byte says whether the bytes behave like a
// file or like a pipe, and how large the pieces are.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/tools/memory_stream.h"
#include "tools/host/audio_track.h"
#include "tools/host/transport_stream.h"

using namespace zavhost;

namespace {

constexpr size_t kMaxStreams = 4;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    const uint64_t n = bytes.size();
    MemoryStream file(bytes, data[0] & 1);
    std::optional<TransportLayout> layout = TransportStream::Detect(file);
    if (!layout) return 0; // zavdecode looks at it as another kind of input
    Check(layout->first < layout->packetSize, "the first packet");
    TransportStream ts(file, *layout);
    const std::vector<StreamEntry> streams = ts.Streams();
    const size_t piece = size_t(1) << (data[0] >> 1 & 15);
    int libraryIds = 0;
    for (const StreamEntry& e : streams) {
        if (e.libraryId) {
            Check(e.libraryId == 0x1C0 + libraryIds++, "library identifiers in listing order");
            Check(ts.IdentifierOfLibraryId(e.libraryId) == e.identifier, "library identifier");
        }
        Check(ts.Select(e.identifier) == (e.kind == kStreamKindMpegAudio),
              "what can be selected: the listed MPEG audio streams");
    }
    size_t tried = 0;
    for (const StreamEntry& e : streams) {
        if (e.kind != kStreamKindMpegAudio || tried++ >= kMaxStreams) continue;
        Check(ts.Select(e.identifier), "select");
        std::vector<uint8_t> buffer(piece);
        uint64_t length = 0;
        for (size_t got; (got = ts.Payload().ReadAt(length, buffer.data(), piece)) > 0;) {
            Check(got <= piece, "a read larger than asked");
            length += got;
            Check(length <= n, "more payload than file");
        }
        for (uint64_t k : {uint64_t(0), length / 3, length / 2, length - 1}) {
            if (k >= length) continue;
            const uint64_t inFile = ts.ToFileOffset(k);
            Check(inFile < n && ts.FromFileOffset(inFile) == k, "offsets there and back");
        }
        uint64_t last = 0;
        for (const ContainerDamage& d : ts.DamageIn(0, UINT64_MAX)) {
            Check(d.streamOffset >= last && d.streamOffset <= length, "fault order");
            Check(d.fileOffset < n + 192 && !d.text.empty(), "fault");
            last = d.streamOffset;
        }
        std::string error;
        std::unique_ptr<AudioTrack> track = AudioTrack::Open(ts.Payload(), false, &error);
        if (track) track->Index().ExtendToEnd();
    }
    return 0;
}
