// SPDX-License-Identifier: BSD-2-Clause
// Demultiplexer for MPEG-1 system streams and MPEG-2 program streams (.mpg,
// .mpeg, .vob, .m2p). It walks packs and packets from the start and indexes
// the payload of each audio stream (multiplex.h). Video and other packets
// are stepped over by their length fields without being read.
#pragma once

#include <map>

#include "tools/host/multiplex.h"

namespace zavhost {

// One syntax unit at the start of a buffer: a pack header, a system header,
// a packet (PES) or the end code.
struct SystemUnit {
    int code = 0;            // the byte after 00 00 01
    size_t length = 0;       // bytes of the whole unit
    size_t payloadStart = 0; // packets of audio and private stream 1 only
    size_t payloadLength = 0;
};

// Parses the unit at p (n bytes available; 300 cover every header). Returns
// false when p does not start a unit or n is too short for its header.
bool ParseSystemUnit(const uint8_t* p, size_t n, SystemUnit* out);

class ProgramStream : public Multiplex {
  public:
    // Stream listing looks this far into the file.
    static constexpr uint64_t kListingLimit = 8 * 1024 * 1024;

    // Whether the input starts with a pack header (after zero stuffing).
    static bool Detect(ByteStream& file);

    explicit ProgramStream(ByteStream& file);
    const char* Description() const override;
    std::vector<StreamEntry> Streams() override;
    int Selected() const override { return selected_; }
    bool Select(int identifier) override;

  private:
    bool ScanOne() override;
    const PayloadIndex* SelectedIndex() const override;

    std::map<int, PayloadIndex> streams_;
    int selected_ = 0;
    bool mpeg2_ = false;
};

} // namespace zavhost
