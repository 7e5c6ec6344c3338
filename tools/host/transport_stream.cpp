// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/transport_stream.h"

#include <algorithm>
#include <cstdio>

namespace zavhost {
namespace {

constexpr uint8_t kSyncByte = 0x47;
constexpr int kNullPid = 0x1FFF;
constexpr int kAssociationPid = 0;
constexpr int kAssociationTable = 0x00;
constexpr int kMapTable = 0x02;
constexpr int kLanguageDescriptor = 0x0A;
// A section is at most 1024 bytes with its 3-byte head; a long section
// (with a version and a check word) has at least 12.
constexpr size_t kMaxSection = 1024;
constexpr size_t kMinLongSection = 12;
constexpr size_t kMinMapSection = 16;
// Sync bytes in a row at the packet distance that make a file a transport
// stream: this many, or all that the probe holds (at least 3) for a short
// file.
constexpr size_t kSyncRun = 8;
constexpr size_t kMinSyncBytes = 3;
// A PES header's fixed part: start code, stream id, length, two flag bytes
// and the length of the rest.
constexpr size_t kPesFixedHeader = 9;

std::string PidText(int pid) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%03x", unsigned(pid));
    return text;
}

// The check word of a table section: the CRC-32 of the MPEG systems layer
// (polynomial 0x04C11DB7, most significant bit first, no final inversion);
// over a whole section with its check word it gives 0.
uint32_t SectionCrc(const uint8_t* p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= uint32_t(p[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

bool IsLanguageCode(const uint8_t* p) {
    for (int i = 0; i < 3; ++i)
        if (!((p[i] >= 'a' && p[i] <= 'z') || (p[i] >= 'A' && p[i] <= 'Z'))) return false;
    return true;
}

} // namespace

bool IsMpegAudioStreamType(int streamType) {
    return streamType == 0x03 || streamType == 0x04;
}

std::string TransportStreamKindName(int streamType, const std::vector<int>& descriptorTags) {
    switch (streamType) {
    case 0x03:
    case 0x04:
        return "MPEG audio";
    case 0x0F:
        return "AAC audio";
    case 0x11:
        return "AAC audio (LATM)";
    case 0x1C:
        return "MPEG-4 audio";
    case 0x81:
        return "AC-3 audio";
    case 0x82:
        return "DTS audio";
    case 0x83:
        return "Dolby TrueHD audio";
    case 0x84:
    case 0x87:
        return "E-AC-3 audio";
    case 0x85:
    case 0x86:
        return "DTS-HD audio";
    case 0x06: // private data: the descriptors name the codec
        for (int tag : descriptorTags) {
            if (tag == 0x6A) return "AC-3 audio";
            if (tag == 0x7A) return "E-AC-3 audio";
            if (tag == 0x7B) return "DTS audio";
            if (tag == 0x7C) return "AAC audio";
        }
        return {};
    default:
        return {};
    }
}

std::optional<TransportLayout> TransportStream::Detect(ByteStream& file) {
    uint8_t b[4096];
    const size_t got = file.ReadAt(0, b, sizeof b);
    for (size_t size : {size_t(188), size_t(192)}) {
        const size_t sync = size - 188;
        for (size_t start = 0; start < size && start + sync < got; ++start) {
            size_t count = 0;
            size_t at = start + sync;
            while (at < got && b[at] == kSyncByte) {
                ++count;
                at += size;
            }
            if (count >= kSyncRun || (at >= got && count >= kMinSyncBytes)) {
                TransportLayout layout;
                layout.packetSize = size;
                layout.syncOffset = sync;
                layout.first = start;
                return layout;
            }
        }
    }
    return std::nullopt;
}

TransportStream::TransportStream(ByteStream& file, TransportLayout layout)
    : Multiplex(file), layout_(layout), m2ts_(layout.packetSize == 192) {
    scan_ = layout.first;
    std::vector<StreamEntry> streams = Streams();
    for (const StreamEntry& e : streams) {
        if (e.kind != kStreamKindMpegAudio) continue;
        auto it = elementary_.find(e.identifier);
        const bool hasData = it != elementary_.end() && !it->second.index.Empty();
        if (selected_ < 0 || hasData) selected_ = e.identifier;
        if (hasData) break;
    }
}

const char* TransportStream::Description() const {
    return m2ts_ ? "MPEG transport stream (M2TS, 192-byte packets)" : "MPEG transport stream";
}

bool TransportStream::ScanOne() {
    if (scanDone_) return false;
    const size_t size = layout_.packetSize, sync = layout_.syncOffset;
    uint8_t b[192];
    const size_t got = file_.ReadAt(scan_, b, size);
    if (got < sync + 4) { // not even a packet header left
        scanDone_ = true;
        return false;
    }
    if (b[sync] != kSyncByte) {
        if (Resynchronise()) return true;
        scanDone_ = true;
        return false;
    }
    Packet(b + sync, got - sync, scan_ + sync);
    scan_ += size; // a packet cut by the end of the file ends the walk next time
    return true;
}

bool TransportStream::Resynchronise() {
    // The next place where three sync bytes follow at the packet distance
    // (or as many as the file still holds).
    const size_t size = layout_.packetSize, sync = layout_.syncOffset;
    const uint64_t lostAt = scan_;
    std::vector<uint8_t> chunk(65536 + 2 * size + 1);
    for (uint64_t at = scan_ + 1;;) {
        const size_t n = file_.ReadAt(at + sync, chunk.data(), chunk.size());
        if (n == 0) return false;
        for (size_t i = 0; i < n && i < 65536; ++i) {
            if (chunk[i] != kSyncByte) continue;
            bool confirmed = true;
            for (size_t k = 1; k <= 2 && i + k * size < n; ++k)
                confirmed = confirmed && chunk[i + k * size] == kSyncByte;
            if (!confirmed) continue;
            scan_ = at + i;
            const std::string text = "transport stream sync lost: " +
                                     std::to_string(scan_ - lostAt) + " bytes skipped";
            for (auto& [pid, e] : elementary_) {
                NoteDamage(e, lostAt, text);
                e.payloadLeft.reset();
            }
            // Counters before the gap say nothing about the packets after it.
            continuity_.clear();
            return true;
        }
        if (n < chunk.size()) return false;
        at += 65536;
    }
}

void TransportStream::NoteDamage(Elementary& e, uint64_t fileOffset, const std::string& text) {
    e.damage.push_back({e.index.Total(), fileOffset, text});
}

void TransportStream::Packet(const uint8_t* p, size_t n, uint64_t packetOffset) {
    const bool marked = (p[1] & 0x80) != 0;
    const bool unitStart = (p[1] & 0x40) != 0;
    const int pid = (p[1] & 0x1F) << 8 | p[2];
    const int control = p[3] >> 4 & 3;
    const int counter = p[3] & 15;
    if (pid == kNullPid) return;
    auto e = elementary_.find(pid);
    if (marked) {
        // Its header may be damaged too: the next packet's counter is not
        // checked against it.
        continuity_.erase(pid);
        if (e != elementary_.end())
            NoteDamage(e->second, packetOffset,
                       "a transport packet of PID " + PidText(pid) +
                           " marked as damaged is left out");
        return;
    }
    if (!(control & 1)) return; // an adaptation field only
    size_t start = 4;
    bool discontinuity = false;
    if (control & 2) {
        if (n < 5) return;
        start = 5 + size_t(p[4]);
        discontinuity = p[4] > 0 && n > 5 && (p[5] & 0x80) != 0;
    }
    if (start > 188) { // an adaptation field longer than the packet
        if (e != elementary_.end())
            NoteDamage(e->second, packetOffset,
                       "a damaged transport packet of PID " + PidText(pid) + " is left out");
        return;
    }
    auto last = continuity_.find(pid);
    if (last != continuity_.end() && !discontinuity) {
        if (counter == last->second) return; // sent twice: taken once
        const int lost = (counter - last->second - 1) & 15;
        if (lost > 0 && e != elementary_.end()) {
            NoteDamage(e->second, packetOffset,
                       std::to_string(lost) +
                           (lost == 1 ? " transport packet" : " transport packets") +
                           " lost on PID " + PidText(pid) + " (continuity counter " +
                           std::to_string(counter) + " after " + std::to_string(last->second) +
                           ")");
            e->second.payloadLeft.reset();
        }
    }
    continuity_[pid] = counter;
    if (start >= n) return;
    const uint8_t* payload = p + start;
    const size_t length = n - start;
    if (unitStart && !firstStreamId_.count(pid))
        firstStreamId_[pid] = length >= 4 && payload[0] == 0 && payload[1] == 0 && payload[2] == 1
                                  ? payload[3]
                                  : -1; // sections, not PES
    if (pid == kAssociationPid || mapPids_.count(pid)) {
        if (!listing_) TableBytes(pid, payload, length, unitStart);
        return;
    }
    if (e == elementary_.end()) {
        if (!unitStart || !Indexes(pid)) return;
        e = elementary_.emplace(pid, Elementary{}).first;
    }
    PesBytes(pid, e->second, payload, length, packetOffset + start, unitStart);
}

const TransportStream::Declared* TransportStream::DeclaredAs(int pid) const {
    for (const Declared& d : declared_)
        if (d.pid == pid) return &d;
    return nullptr;
}

bool TransportStream::CarriesMpegAudio(int pid) const {
    const Declared* d = DeclaredAs(pid);
    if (d && IsMpegAudioStreamType(d->type)) return true;
    // A map entry of a type that names its codec; otherwise (private
    // data, or no map entry) the stream id of the first PES tells.
    if (d && !TransportStreamKindName(d->type, d->descriptorTags).empty()) return false;
    auto id = firstStreamId_.find(pid);
    return id != firstStreamId_.end() && id->second >= 0xC0 && id->second <= 0xDF;
}

bool TransportStream::Indexes(int pid) const {
    return !listing_ && CarriesMpegAudio(pid); // streams found after the listing are not listed
}

void TransportStream::TableBytes(int pid, const uint8_t* p, size_t n, bool unitStart) {
    Section& s = sections_[pid];
    if (!unitStart) {
        if (s.open) GatherSection(pid, s, p, n);
        return;
    }
    // A pointer to the first section that begins here; the bytes before it
    // end the section begun before.
    const size_t pointer = p[0];
    ++p;
    --n;
    if (pointer > n) {
        s.open = false;
        return;
    }
    if (s.open) GatherSection(pid, s, p, pointer);
    p += pointer;
    n -= pointer;
    while (n > 0 && p[0] != 0xFF) { // 0xFF: stuffing to the end of the packet
        s.bytes.clear();
        s.open = true;
        const size_t used = GatherSection(pid, s, p, n);
        p += used;
        n -= used;
        if (s.open) break; // it goes on in the next packet
    }
}

size_t TransportStream::GatherSection(int pid, Section& s, const uint8_t* p, size_t n) {
    size_t used = 0;
    while (s.open && used < n) {
        size_t need = 3;
        if (s.bytes.size() >= 3) {
            need += size_t(s.bytes[1] & 0x0F) << 8 | s.bytes[2];
            if (need < kMinLongSection || need > kMaxSection) {
                s.open = false; // not a section of a table read here
                return n;
            }
        }
        const size_t take = std::min(need - s.bytes.size(), n - used);
        s.bytes.insert(s.bytes.end(), p + used, p + used + take);
        used += take;
        if (s.bytes.size() == need && need > 3) {
            s.open = false;
            Table(pid, s.bytes);
        }
    }
    return used;
}

void TransportStream::Table(int pid, const std::vector<uint8_t>& s) {
    const size_t n = s.size();
    // Long form, current (not a table for later), and intact.
    if (n < kMinLongSection || !(s[1] & 0x80) || !(s[5] & 1) || SectionCrc(s.data(), n) != 0)
        return;
    const size_t end = n - 4;
    if (pid == kAssociationPid) {
        if (s[0] != kAssociationTable) return;
        associationSeen_ = true;
        for (size_t i = 8; i + 4 <= end; i += 4) {
            const int program = s[i] << 8 | s[i + 1];
            const int mapPid = (s[i + 2] & 0x1F) << 8 | s[i + 3];
            if (program == 0 || mapPid == kAssociationPid || mapPid == kNullPid ||
                mapPids_.count(mapPid))
                continue; // program 0: the network's table
            mapPids_[mapPid] = program;
            programs_.push_back(program);
        }
        return;
    }
    if (s[0] != kMapTable || n < kMinMapSection) return;
    const int program = s[3] << 8 | s[4];
    mapsSeen_.insert(program);
    size_t i = 12 + (size_t(s[10] & 0x0F) << 8 | s[11]);
    while (i + 5 <= end) {
        Declared d;
        d.type = s[i];
        d.pid = (s[i + 1] & 0x1F) << 8 | s[i + 2];
        d.program = program;
        const size_t infoEnd = std::min(end, i + 5 + (size_t(s[i + 3] & 0x0F) << 8 | s[i + 4]));
        for (size_t k = i + 5; k + 2 <= infoEnd; k += 2 + size_t(s[k + 1])) {
            d.descriptorTags.push_back(s[k]);
            if (s[k] == kLanguageDescriptor && s[k + 1] >= 3 && k + 5 <= infoEnd &&
                IsLanguageCode(&s[k + 2]))
                d.language.assign(reinterpret_cast<const char*>(&s[k + 2]), 3);
        }
        i = infoEnd;
        if (!DeclaredAs(d.pid)) declared_.push_back(d);
    }
}

void TransportStream::PesBytes(int pid, Elementary& e, const uint8_t* p, size_t n,
                               uint64_t offset, bool unitStart) {
    if (unitStart) {
        e.inPes = true;
        e.header.clear();
        e.headerLength = 0;
        e.payloadLeft.reset();
    }
    if (!e.inPes) return; // the rest of a PES whose start was not seen
    size_t at = 0;
    // The header, which may go on into the next packets.
    while (e.headerLength == 0 || e.header.size() < e.headerLength) {
        const size_t want = e.headerLength ? e.headerLength : kPesFixedHeader;
        const size_t take = std::min(want - e.header.size(), n - at);
        e.header.insert(e.header.end(), p + at, p + at + take);
        at += take;
        if (e.header.size() < want) return;
        if (e.headerLength) break;
        const uint8_t* h = e.header.data();
        const size_t declared = size_t(h[4]) << 8 | h[5];
        e.headerLength = kPesFixedHeader + h[8];
        if (h[0] != 0 || h[1] != 0 || h[2] != 1 || (h[6] & 0xC0) != 0x80 ||
            (declared && declared + 6 < e.headerLength)) {
            NoteDamage(e, offset, "a PES packet of PID " + PidText(pid) +
                                      " with a damaged header is left out");
            e.inPes = false;
            return;
        }
        if (declared) e.payloadLeft = declared + 6 - e.headerLength;
    }
    uint64_t take = n - at;
    if (e.payloadLeft) {
        take = std::min(take, *e.payloadLeft);
        *e.payloadLeft -= take;
    }
    e.index.Add(offset + at, take);
}

bool TransportStream::ListingComplete() const {
    if (!associationSeen_) return false;
    for (int program : programs_)
        if (!mapsSeen_.count(program)) return false;
    for (const Declared& d : declared_) {
        // Each stream whose kind is not plain from the map shows a PES
        // start, and each MPEG audio stream its first bytes.
        if (!IsMpegAudioStreamType(d.type) &&
            TransportStreamKindName(d.type, d.descriptorTags).empty() &&
            !firstStreamId_.count(d.pid))
            return false;
        auto e = elementary_.find(d.pid);
        if (CarriesMpegAudio(d.pid) && (e == elementary_.end() || e->second.index.Empty()))
            return false;
    }
    return true;
}

std::vector<StreamEntry> TransportStream::BuildListing() const {
    // Programs in the order of the association table, each program's
    // streams in the order of its map.
    std::vector<Declared> order = declared_;
    auto rank = [this](int program) {
        return size_t(std::find(programs_.begin(), programs_.end(), program) - programs_.begin());
    };
    std::stable_sort(order.begin(), order.end(), [&](const Declared& a, const Declared& b) {
        return rank(a.program) < rank(b.program);
    });
    std::vector<StreamEntry> mpeg, other;
    for (const Declared& d : order) {
        const std::string kind = TransportStreamKindName(d.type, d.descriptorTags);
        if (CarriesMpegAudio(d.pid))
            mpeg.push_back({d.pid, kStreamKindMpegAudio, 0, "MPEG audio", d.language, d.program});
        else if (!kind.empty())
            other.push_back({d.pid, kStreamKindOther, 0, kind, d.language, d.program});
    }
    // MPEG audio on PIDs that no map lists.
    for (const auto& [pid, e] : elementary_)
        if (!DeclaredAs(pid) && !e.index.Empty())
            mpeg.push_back({pid, kStreamKindMpegAudio, 0, "MPEG audio", "", 0});
    // The library knows MPEG audio streams as 0x1C0..0x1DF.
    for (size_t i = 0; i < mpeg.size() && i < 32; ++i) mpeg[i].libraryId = int(0x1C0 + i);
    mpeg.insert(mpeg.end(), other.begin(), other.end());
    return mpeg;
}

std::vector<StreamEntry> TransportStream::Streams() {
    if (!listing_) {
        while (scan_ < kListingLimit && !ListingComplete() && ScanOne()) {
        }
        listing_ = BuildListing();
    }
    return *listing_;
}

bool TransportStream::Select(int identifier) {
    for (const StreamEntry& e : Streams()) {
        if (e.identifier != identifier || e.kind != kStreamKindMpegAudio) continue;
        selected_ = identifier;
        elementary_[identifier]; // a listed stream whose packets come later
        return true;
    }
    return false;
}

const PayloadIndex* TransportStream::SelectedIndex() const {
    auto it = elementary_.find(selected_);
    return it == elementary_.end() ? nullptr : &it->second.index;
}

std::vector<ContainerDamage> TransportStream::DamageIn(uint64_t from, uint64_t to) {
    std::vector<ContainerDamage> found;
    auto it = elementary_.find(selected_);
    if (it == elementary_.end()) return found;
    const std::vector<ContainerDamage>& all = it->second.damage; // in stream order
    auto first = std::lower_bound(
        all.begin(), all.end(), from,
        [](const ContainerDamage& d, uint64_t v) { return d.streamOffset < v; });
    for (; first != all.end() && first->streamOffset < to; ++first) found.push_back(*first);
    return found;
}

} // namespace zavhost
