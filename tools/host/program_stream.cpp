// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/program_stream.h"

#include <algorithm>
#include <cstring>

namespace zavhost {
namespace {

// These are fourth bytes of start codes, after 00 00 01. kEndCode is also the lowest code taken as
// a unit: both ParseSystemUnit and the search in ScanOne compare with it, so the lower codes,
// which occur inside video data, do not count as packs or packets.
constexpr int kPackCode = 0xBA;
constexpr int kEndCode = 0xB9;
constexpr int kPrivateStream1 = 0xBD;

bool IsAudioCode(int code) {
    return code >= 0xC0 && code <= 0xDF;
}
bool IsIndexedCode(int code) {
    return IsAudioCode(code) || code == kPrivateStream1;
}

// MPEG-1 packs start with 0010 before the clock, MPEG-2 packs with 01.
bool IsMpeg1Pack(const uint8_t* p) {
    return (p[4] & 0xF0) == 0x20;
}
bool IsMpeg2Pack(const uint8_t* p) {
    return (p[4] & 0xC0) == 0x40;
}

// Start of the payload of a packet of length bytes whose header is at p.
bool PesPayloadStart(const uint8_t* p, size_t n, size_t length, size_t* start) {
    // The first six bytes are the start code and the length field. With 00 20 in that field, 0x80
    // in byte 6 and 5 in byte 8, length is 6 + 32 = 38 and the payload starts at 9 + 5 = 14, which
    // leaves 24 bytes.
    size_t q = 6;
    if (n > 8 && (p[6] & 0xC0) == 0x80) {
        q = 9 + size_t(p[8]); // MPEG-2 header with its own length
    } else {
        // MPEG-1: stuffing, optional buffer size, then the time stamps.
        while (q < n && q < 6 + 16 && p[q] == 0xFF) ++q;
        if (q < n && (p[q] & 0xC0) == 0x40) q += 2;
        if (q >= n) return false;
        // 0010 marks one 5-byte time stamp, 0011 two of them, and 0x0F a single byte when there is
        // none.
        if ((p[q] & 0xF0) == 0x20)
            q += 5;
        else if ((p[q] & 0xF0) == 0x30)
            q += 10;
        else if (p[q] == 0x0F)
            q += 1;
        else
            return false;
    }
    // A header that fills the packet exactly leaves an empty payload; a longer one is refused,
    // since length - start would wrap around in the caller.
    if (q > length) return false;
    *start = q;
    return true;
}

} // namespace

bool ParseSystemUnit(const uint8_t* p, size_t n, SystemUnit* out) {
    if (n < 4 || p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] < kEndCode) return false;
    SystemUnit u;
    u.code = p[3];
    if (u.code == kEndCode) {
        u.length = 4;
    } else if (u.code == kPackCode) {
        if (n < 12) return false;
        if (IsMpeg1Pack(p)) {
            u.length = 12;
        } else if (IsMpeg2Pack(p)) {
            if (n < 14) return false;
            u.length = 14 + (p[13] & 7);
        } else {
            return false;
        }
    } else {
        if (n < 6) return false;
        u.length = 6 + (size_t(p[4]) << 8 | p[5]);
        if (IsIndexedCode(u.code)) {
            size_t start;
            // On failure the unit is still valid with payloadLength 0, so ScanOne steps over the
            // packet by its length instead of searching for a start code.
            if (PesPayloadStart(p, std::min(n, u.length), u.length, &start)) {
                u.payloadStart = start;
                u.payloadLength = u.length - start;
            }
        }
    }
    *out = u;
    return true;
}

bool ProgramStream::Detect(ByteStream& file) {
    uint8_t b[4096];
    size_t got = file.ReadAt(0, b, sizeof b);
    size_t i = 0;
    while (i < got && b[i] == 0) ++i;
    // The zeros just read may include the 00 00 of the start code.
    i = i >= 2 ? i - 2 : 0;
    SystemUnit u;
    // Requiring 14 bytes leaves room for the fixed part of the longer, MPEG-2 pack header.
    return i + 14 <= got && ParseSystemUnit(b + i, got - i, &u) && u.code == kPackCode;
}

ProgramStream::ProgramStream(ByteStream& file) : Multiplex(file) {
    uint8_t b[4096];
    size_t got = file.ReadAt(0, b, sizeof b);
    // Stops at i + 5 because IsMpeg2Pack reads the byte after the start code. If no pack is found,
    // the walk begins at offset 0.
    for (size_t i = 0; i + 5 <= got; ++i) {
        if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1 && b[i + 3] == kPackCode) {
            mpeg2_ = IsMpeg2Pack(b + i);
            scan_ = i;
            break;
        }
    }
    std::vector<StreamEntry> streams = Streams();
    // The fallback 0x1C0 is the key ScanOne gives to audio code 0xC0, so that stream can still be
    // served if its first packet lies beyond the listing limit.
    selected_ = streams.empty() ? 0xC0 + 0x100 : streams.front().identifier;
}

const char* ProgramStream::Description() const {
    return mpeg2_ ? "MPEG-2 program stream" : "MPEG-1 system stream";
}

bool ProgramStream::ScanOne() {
    if (scanDone_) return false;
    uint8_t b[300];
    size_t got = file_.ReadAt(scan_, b, sizeof b);
    SystemUnit u;
    if (!ParseSystemUnit(b, got, &u)) {
        if (got < 4) {
            scanDone_ = true;
            return false;
        }
        // Lost: look for the next start code of a pack or packet.
        uint64_t at = scan_ + 1;
        uint8_t chunk[65536];
        for (;;) {
            size_t n = file_.ReadAt(at, chunk, sizeof chunk);
            if (n < 4) {
                scanDone_ = true;
                return false;
            }
            for (size_t i = 0; i + 3 < n; ++i) {
                if (chunk[i] == 0 && chunk[i + 1] == 0 && chunk[i + 2] == 1 &&
                    chunk[i + 3] >= kEndCode) {
                    // The unit found is parsed by the next call. It lies past the old scan_, so
                    // even repeated failures move the walk forward.
                    scan_ = at + i;
                    return true;
                }
            }
            // Keeps the last 3 bytes for the next chunk, so that a start code split between two
            // chunks is found.
            at += n - 3;
        }
    }
    if (IsIndexedCode(u.code) && u.payloadLength > 0) {
        // A packet cut off by the end of the file keeps only the bytes present.
        uint64_t payload = scan_ + u.payloadStart;
        uint64_t length = u.payloadLength;
        // Without a known file size the length from the header is indexed uncut.
        if (std::optional<uint64_t> size = file_.Size())
            length = payload >= *size ? 0 : std::min<uint64_t>(length, *size - payload);
        if (length > 0) {
            streams_[0x100 | u.code].Add(payload, length);
        }
    }
    // A length that runs past the end of the file leaves the next read short, which ends the walk.
    scan_ += u.length;
    return true;
}

std::vector<StreamEntry> ProgramStream::Streams() {
    while (scan_ < kListingLimit && ScanOne()) {
    }
    std::vector<StreamEntry> list;
    for (auto& [identifier, index] : streams_)
        if (!index.Empty() && IsAudioCode(identifier & 0xFF))
            list.push_back({identifier, kStreamKindMpegAudio, identifier, "MPEG audio", "", 0});
    for (auto& [identifier, index] : streams_)
        if (!index.Empty() && !IsAudioCode(identifier & 0xFF))
            list.push_back({identifier, kStreamKindOther, identifier, "private stream 1", "", 0});
    return list;
}

bool ProgramStream::Select(int identifier) {
    auto it = streams_.find(identifier);
    // Does not walk further: a stream must already be indexed, and a refusal leaves the selection
    // as it was.
    if (it == streams_.end() || it->second.Empty()) return false;
    selected_ = identifier;
    return true;
}

const PayloadIndex* ProgramStream::SelectedIndex() const {
    auto it = streams_.find(selected_);
    return it == streams_.end() ? nullptr : &it->second;
}

} // namespace zavhost
