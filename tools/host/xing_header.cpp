// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/xing_header.h"

#include <algorithm>
#include <cstring>

namespace zavhost {
namespace {

uint32_t BigEndian16(const uint8_t* p) {
    return uint32_t(p[0]) << 8 | p[1];
}

double Interpolate(double x, double x0, double x1, double y0, double y1) {
    if (x1 <= x0) return y0;
    return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

// A LAME tag gain field: 3 bits of name (1 track, 2 album), 3 of
// originator, a sign bit and 9 bits of tenths of a dB.
std::optional<double> LameTagGain(uint32_t field, uint32_t name) {
    if ((field >> 13) != name) return std::nullopt;
    const double tenths = field & 0x1FF;
    return (field & 0x200 ? -tenths : tenths) / 10.0;
}

std::optional<InfoFrame> ParseXing(const uint8_t* p, const uint8_t* end) {
    InfoFrame info;
    info.kind = std::memcmp(p, "Xing", 4) == 0 ? InfoFrame::kXing : InfoFrame::kInfo;
    if (end - p < 8) return {};
    uint32_t flags = BigEndian32(p + 4);
    p += 8;
    if (flags & 1) {
        if (end - p < 4) return {};
        info.frames = BigEndian32(p);
        p += 4;
    }
    if (flags & 2) {
        if (end - p < 4) return {};
        info.bytes = BigEndian32(p);
        p += 4;
    }
    if (flags & 4) {
        if (end - p < 100) return {};
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < 100; ++i) points.push_back({i / 100.0, p[i] / 256.0});
        points.push_back({1.0, 1.0});
        // Entries must not go backwards; a broken table is ignored.
        bool ordered = true;
        for (size_t i = 1; i < points.size(); ++i)
            if (points[i].second < points[i - 1].second) ordered = false;
        if (ordered) info.toc = SeekTable(std::move(points));
        p += 100;
    }
    if (flags & 8) {
        if (end - p < 4) return info;
        p += 4; // quality
    }
    // LAME tag: 9 characters of encoder name, then fixed fields; delay and
    // padding are two 12-bit numbers at bytes 21..23.
    if (end - p >= 36 && (std::memcmp(p, "LAME", 4) == 0 || std::memcmp(p, "Lavc", 4) == 0 ||
                          std::memcmp(p, "Lavf", 4) == 0)) {
        info.hasEncoderTag = true;
        for (int i = 0; i < 9 && p[i] >= 0x20 && p[i] < 0x7F; ++i) info.encoder += char(p[i]);
        while (!info.encoder.empty() && info.encoder.back() == ' ') info.encoder.pop_back();
        info.encoderDelay = int(p[21]) << 4 | p[22] >> 4;
        info.encoderPadding = (int(p[22]) & 0x0F) << 8 | p[23];
        // ReplayGain: the peak (a number of which 2^23 is full scale; 0 if
        // not measured) at bytes 11..14, the gains at 15..16 and 17..18.
        if (const uint32_t peak = BigEndian32(p + 11)) info.peak = peak / double(1 << 23);
        info.trackGain = LameTagGain(BigEndian16(p + 15), 1);
        info.albumGain = LameTagGain(BigEndian16(p + 17), 2);
    }
    return info;
}

std::optional<InfoFrame> ParseVbri(const uint8_t* p, const uint8_t* end) {
    if (end - p < 26) return {};
    InfoFrame info;
    info.kind = InfoFrame::kVbri;
    info.bytes = BigEndian32(p + 10);
    info.frames = BigEndian32(p + 14);
    uint32_t entries = BigEndian16(p + 18);
    uint32_t scale = BigEndian16(p + 20);
    uint32_t entrySize = BigEndian16(p + 22);
    uint32_t framesPerEntry = BigEndian16(p + 24);
    p += 26;
    if (entries == 0 || entrySize < 1 || entrySize > 4 || framesPerEntry == 0 ||
        *info.frames == 0 || *info.bytes == 0 || uint64_t(end - p) < uint64_t(entries) * entrySize)
        return info;
    // Each entry is the byte size of the next framesPerEntry frames.
    std::vector<std::pair<double, double>> points{{0.0, 0.0}};
    double bytes = 0, frames = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        uint32_t value = 0;
        for (uint32_t k = 0; k < entrySize; ++k) value = value << 8 | *p++;
        bytes += double(value) * scale;
        frames += framesPerEntry;
        points.push_back(
            {std::min(1.0, frames / *info.frames), std::min(1.0, bytes / *info.bytes)});
    }
    points.push_back({1.0, 1.0});
    info.toc = SeekTable(std::move(points));
    return info;
}

using Point = std::pair<double, double>;

// The table's curve through its points (time fraction, byte fraction) at v,
// a time fraction when timeToBytes, else a byte fraction.
double AlongPoints(const std::vector<Point>& points, double v, bool timeToBytes) {
    if (points.empty()) return v;
    auto from = [timeToBytes](const Point& p) { return timeToBytes ? p.first : p.second; };
    auto to = [timeToBytes](const Point& p) { return timeToBytes ? p.second : p.first; };
    v = std::clamp(v, 0.0, 1.0);
    auto after = std::upper_bound(points.begin(), points.end(), v,
                                  [&from](double x, const Point& p) { return x < from(p); });
    if (after == points.begin()) return to(points.front());
    if (after == points.end()) return to(points.back());
    auto before = after - 1;
    return Interpolate(v, from(*before), from(*after), to(*before), to(*after));
}

} // namespace

SeekTable::SeekTable(std::vector<std::pair<double, double>> points) : points_(std::move(points)) {}

double SeekTable::ByteFractionAt(double t) const {
    return AlongPoints(points_, t, true);
}

double SeekTable::TimeFractionAt(double b) const {
    return AlongPoints(points_, b, false);
}

const char* InfoFrame::KindName() const {
    return kind == kXing ? "Xing" : kind == kInfo ? "Info" : "VBRI";
}

namespace {

// Where the Xing/Info tag of a frame with header h starts, if it has one.
// It follows the side information; with an error check word it belongs 2
// bytes later, but LAME writes it at the unprotected place even then, so
// both are tried.
std::optional<size_t> XingOffset(const uint8_t* frame, size_t n, const MpegHeader& h) {
    const size_t plain = 4 + size_t(h.sideInfoLength);
    const size_t candidates[] = {plain + (h.errorCheck ? 2 : 0), plain};
    for (size_t at : candidates) {
        if (at + 4 <= n &&
            (std::memcmp(frame + at, "Xing", 4) == 0 || std::memcmp(frame + at, "Info", 4) == 0))
            return at;
    }
    return {};
}

// VBRI sits 32 bytes after the header whatever the mode.
constexpr size_t kVbriOffset = 36;

bool HasVbri(const uint8_t* frame, size_t n) {
    return kVbriOffset + 4 <= n && std::memcmp(frame + kVbriOffset, "VBRI", 4) == 0;
}

} // namespace

bool HasInfoFrameTag(const uint8_t* frame, size_t n, const MpegHeader& h) {
    if (h.layer != 3) return false;
    n = std::min<size_t>(n, size_t(h.frameLength));
    return XingOffset(frame, n, h) || HasVbri(frame, n);
}

std::optional<InfoFrame> ParseInfoFrame(const uint8_t* frame, size_t n, const MpegHeader& h) {
    if (h.layer != 3) return {};
    n = std::min<size_t>(n, size_t(h.frameLength));
    const uint8_t* end = frame + n;
    if (std::optional<size_t> xing = XingOffset(frame, n, h)) return ParseXing(frame + *xing, end);
    if (HasVbri(frame, n)) return ParseVbri(frame + kVbriOffset, end);
    return {};
}

} // namespace zavhost
