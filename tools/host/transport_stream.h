// SPDX-License-Identifier: BSD-2-Clause
// Demultiplexer for MPEG transport streams (.ts, .m2ts, .mts: broadcast
// recordings, camcorders): 188-byte packets, or 192-byte packets that carry
// a 4-byte time code in front (M2TS). The program association table names
// the programs' map tables, which list each program's streams with their
// type and language; the audio streams' PES packets are reassembled from
// the payloads of their transport packets and indexed (multiplex.h).
//
// Lost packets (a continuity counter that jumps), packets marked as damaged
// and lost sync are faults of the multiplex: the stream goes on after them,
// and DamageIn reports them.
#pragma once

#include <map>
#include <set>

#include "tools/host/multiplex.h"

namespace zavhost {

struct TransportLayout {
    size_t packetSize = 188; // or 192
    size_t syncOffset = 0;   // of the sync byte in a packet: 0, or 4 behind the time code
    uint64_t first = 0;      // where the first whole packet starts
};

// The name of a transport stream's stream type as a listing shows it (with
// the descriptor tags of its map entry, which name the codec of private
// data); empty for types that are not audio.
std::string TransportStreamKindName(int streamType, const std::vector<int>& descriptorTags);
// MPEG-1 (0x03) and MPEG-2 (0x04) audio.
bool IsMpegAudioStreamType(int streamType);

class TransportStream : public Multiplex {
  public:
    // The listing looks this far into the file for the tables and the
    // first packets of each audio stream.
    static constexpr uint64_t kListingLimit = 8 * 1024 * 1024;

    // Sync bytes at the packet distance from the start (within the first
    // packet on): 8 in a row, or as many as a shorter file holds.
    static std::optional<TransportLayout> Detect(ByteStream& file);

    TransportStream(ByteStream& file, TransportLayout layout);
    const char* Description() const override;
    std::vector<StreamEntry> Streams() override;
    int Selected() const override { return selected_; }
    bool Select(int identifier) override;
    std::vector<ContainerDamage> DamageIn(uint64_t from, uint64_t to) override;

  private:
    // One audio stream's PES packets being reassembled.
    struct Elementary {
        PayloadIndex index;
        std::vector<ContainerDamage> damage;
        bool inPes = false;          // a PES start was seen (and not dropped)
        std::vector<uint8_t> header; // the PES header gathered so far
        size_t headerLength = 0;     // once known
        std::optional<uint64_t> payloadLeft; // what the PES header declares
    };
    // A table section being gathered from the packets of its PID.
    struct Section {
        std::vector<uint8_t> bytes;
        bool open = false;
    };
    struct Declared {
        int pid;
        int type;
        std::vector<int> descriptorTags;
        std::string language;
        int program;
    };

    bool ScanOne() override;
    const PayloadIndex* SelectedIndex() const override;
    bool Resynchronise();
    void Packet(const uint8_t* p, size_t n, uint64_t packetOffset);
    void TableBytes(int pid, const uint8_t* p, size_t n, bool unitStart);
    // Returns the bytes it took (the section may end before n).
    size_t GatherSection(int pid, Section& s, const uint8_t* p, size_t n);
    void Table(int pid, const std::vector<uint8_t>& section);
    // The PES payload bytes of one packet; offset: where p lies in the file.
    void PesBytes(int pid, Elementary& e, const uint8_t* p, size_t n, uint64_t offset,
                  bool unitStart);
    void NoteDamage(Elementary& e, uint64_t fileOffset, const std::string& text);
    const Declared* DeclaredAs(int pid) const;
    // MPEG audio by the map, or by the stream id of its first PES where
    // the map does not say (private data, or no map entry).
    bool CarriesMpegAudio(int pid) const;
    // Whether packets of pid are reassembled (until the listing is made).
    bool Indexes(int pid) const;
    bool ListingComplete() const;
    std::vector<StreamEntry> BuildListing() const;

    TransportLayout layout_;
    std::map<int, Elementary> elementary_;
    std::map<int, Section> sections_;
    std::map<int, int> continuity_;    // the last counter of each PID
    std::map<int, int> firstStreamId_; // of each PID's first PES; -1: it carries sections
    std::vector<int> programs_;     // in the order of the association table
    std::map<int, int> mapPids_;    // map table PID -> program
    std::set<int> mapsSeen_;        // programs whose map was read
    bool associationSeen_ = false;
    std::vector<Declared> declared_;
    std::optional<std::vector<StreamEntry>> listing_;
    int selected_ = -1;
    bool m2ts_;
};

} // namespace zavhost
