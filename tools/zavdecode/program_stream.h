// SPDX-License-Identifier: BSD-2-Clause
// Demultiplexer for MPEG-1 system streams and MPEG-2 program streams (.mpg,
// .mpeg, .vob, .m2p). It walks packs and packets from the start, keeps an
// index of where each audio stream's payload lies in the file and serves the
// selected stream's payload as one contiguous byte sequence. Video and other
// packets are stepped over by their length fields without being read.
#pragma once

#include <map>

#include "tools/zavdecode/container.h"

namespace zavdecode {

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

class ProgramStream : public Container {
  public:
    // Stream listing looks this far into the file.
    static constexpr uint64_t kListingLimit = 8 * 1024 * 1024;

    // Whether the input starts with a pack header (after zero stuffing).
    static bool Detect(ByteStream& file);

    explicit ProgramStream(ByteStream& file);
    const char* Description() const override;
    bool IsMultiplex() const override { return true; }
    std::vector<StreamEntry> Streams() override;
    int Selected() const override { return selected_; }
    bool Select(int identifier) override;
    ByteStream& Payload() override { return view_; }
    bool MayHaveTags() const override { return false; }
    uint64_t ToFileOffset(uint64_t streamOffset) override;
    uint64_t FromFileOffset(uint64_t fileOffset) override;
    std::optional<uint64_t> FileSize() const override { return file_.Size(); }

  private:
    struct Packet {
        uint64_t fileOffset;   // of the payload's first byte
        uint64_t streamOffset; // payload bytes of this stream before it
        uint32_t length;
    };
    struct StreamIndex {
        std::vector<Packet> packets;
        uint64_t total = 0;
    };
    class PayloadView : public ByteStream {
      public:
        explicit PayloadView(ProgramStream& owner) : owner_(owner) {}
        size_t ReadAt(uint64_t offset, uint8_t* destination, size_t n) override;
        std::optional<uint64_t> Size() const override;
        void Prefetch(uint64_t end) override;
        bool CanSeekBack() const override { return owner_.file_.CanSeekBack(); }
        bool Failed() const override { return owner_.file_.Failed(); }
        std::string ErrorText() const override { return owner_.file_.ErrorText(); }

      private:
        ProgramStream& owner_;
    };

    bool ScanOne();
    void ScanSelectedTo(uint64_t streamEnd);
    StreamIndex& Current() { return streams_[selected_]; }

    ByteStream& file_;
    PayloadView view_{*this};
    std::map<int, StreamIndex> streams_;
    int selected_ = 0;
    bool mpeg2_ = false;
    uint64_t scan_ = 0;
    bool scanDone_ = false;
};

} // namespace zavdecode
