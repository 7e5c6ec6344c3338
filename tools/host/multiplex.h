// SPDX-License-Identifier: BSD-2-Clause
// What the demultiplexers of program and transport streams share: an index
// of where each stream's payload lies in the file, filled by walking the
// file from the start only as far as needed, and the selected stream's
// payload served from it as one contiguous byte sequence.
#pragma once

#include <vector>

#include "tools/host/container.h"

namespace zavhost {

// The payload of one stream: pieces of the file, in stream order.
class PayloadIndex {
  public:
    void Add(uint64_t fileOffset, uint64_t length);
    uint64_t Total() const { return total_; }
    bool Empty() const { return pieces_.empty(); }
    // Copies up to n bytes of the stream from offset; fewer only at the end
    // of what is indexed or when the file gives fewer.
    size_t Read(ByteStream& file, uint64_t offset, uint8_t* destination, size_t n) const;
    // Where the stream byte at offset lies in the file, if it is indexed.
    std::optional<uint64_t> FileOffsetOf(uint64_t offset) const;
    // The stream offset of the file byte at fileOffset, or of the first
    // stream byte after it; Total() when none follows.
    uint64_t StreamOffsetOf(uint64_t fileOffset) const;

  private:
    struct Piece {
        uint64_t fileOffset;   // of the piece's first byte
        uint64_t streamOffset; // stream bytes before it
        uint64_t length;
    };
    // The piece that holds stream byte offset, or end().
    std::vector<Piece>::const_iterator PieceAt(uint64_t offset) const;

    std::vector<Piece> pieces_;
    uint64_t total_ = 0;
};

class Multiplex : public Container {
  public:
    explicit Multiplex(ByteStream& file) : file_(file) {}
    bool IsMultiplex() const override { return true; }
    ByteStream& Payload() override { return view_; }
    bool MayHaveTags() const override { return false; }
    uint64_t ToFileOffset(uint64_t streamOffset) override;
    uint64_t FromFileOffset(uint64_t fileOffset) override;
    std::optional<uint64_t> FileSize() const override { return file_.Size(); }

  protected:
    // Walks one unit (pack, packet) further; false once the file has ended
    // (then scanDone_ is set).
    virtual bool ScanOne() = 0;
    // The selected stream's index, or null if it has none (yet).
    virtual const PayloadIndex* SelectedIndex() const = 0;
    // Walks until the selected stream has streamEnd bytes or the file ends.
    void ScanSelectedTo(uint64_t streamEnd);

    ByteStream& file_;
    uint64_t scan_ = 0; // where the walk goes on
    bool scanDone_ = false;

  private:
    class PayloadView : public ByteStream {
      public:
        explicit PayloadView(Multiplex& owner) : owner_(owner) {}
        size_t ReadAt(uint64_t offset, uint8_t* destination, size_t n) override;
        std::optional<uint64_t> Size() const override;
        void Prefetch(uint64_t end) override { owner_.ScanSelectedTo(end); }
        bool CanSeekBack() const override { return owner_.file_.CanSeekBack(); }
        bool Failed() const override { return owner_.file_.Failed(); }
        std::string ErrorText() const override { return owner_.file_.ErrorText(); }

      private:
        Multiplex& owner_;
    };

    uint64_t SelectedTotal() const;

    PayloadView view_{*this};
};

} // namespace zavhost
