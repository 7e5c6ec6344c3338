// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/multiplex.h"

#include <algorithm>

namespace zavhost {

// Translates between offsets in a file and offsets in the payload stream whose pieces lie
// scattered through it. PayloadIndex keeps the pieces in stream order, each starting where the one
// before ended, so lookups are binary searches. Multiplex scans only as far as a request needs:
// reads and conversions first advance the walk with ScanOne, then consult the selected index, and
// give 0 if there is none.
void PayloadIndex::Add(uint64_t fileOffset, uint64_t length) {
    if (length == 0) return;
    // Pieces that follow each other in the file are one piece.
    if (!pieces_.empty() && pieces_.back().fileOffset + pieces_.back().length == fileOffset)
        pieces_.back().length += length;
    else
        pieces_.push_back({fileOffset, total_, length});
    total_ += length;
}

// Finds the first piece that starts after offset and steps back one. With pieces of 100 and 50
// bytes, offset 120 lands in the second, while 150 is past the end and gives end().
std::vector<PayloadIndex::Piece>::const_iterator PayloadIndex::PieceAt(uint64_t offset) const {
    auto it = std::upper_bound(pieces_.begin(), pieces_.end(), offset,
                               [](uint64_t v, const Piece& p) { return v < p.streamOffset; });
    if (it == pieces_.begin()) return pieces_.end();
    --it;
    return offset < it->streamOffset + it->length ? it : pieces_.end();
}

size_t PayloadIndex::Read(ByteStream& file, uint64_t offset, uint8_t* destination,
                          size_t n) const {
    size_t done = 0;
    for (auto it = PieceAt(offset); done < n && it != pieces_.end(); ++it) {
        // Not zero only in the first piece; later ones are read from their start.
        uint64_t within = offset + done - it->streamOffset;
        size_t take = size_t(std::min<uint64_t>(n - done, it->length - within));
        size_t got = file.ReadAt(it->fileOffset + within, destination + done, take);
        done += got;
        // A short read ends the copy, since going on to the next piece would join bytes that are
        // not adjacent in the stream.
        if (got < take) break;
    }
    return done;
}

std::optional<uint64_t> PayloadIndex::FileOffsetOf(uint64_t offset) const {
    auto it = PieceAt(offset);
    if (it == pieces_.end()) return std::nullopt;
    return it->fileOffset + (offset - it->streamOffset);
}

// Needs pieces in ascending file order. With 100 bytes at file offset 1000 and 50 at 1200, 1030
// gives 30, 1150 in the gap gives 100, the start of the next piece, and 1250 gives the total, 150.
uint64_t PayloadIndex::StreamOffsetOf(uint64_t fileOffset) const {
    auto it = std::lower_bound(
        pieces_.begin(), pieces_.end(), fileOffset,
        [](const Piece& p, uint64_t v) { return p.fileOffset + p.length <= v; });
    if (it == pieces_.end()) return total_;
    if (it->fileOffset <= fileOffset) return it->streamOffset + (fileOffset - it->fileOffset);
    return it->streamOffset;
}

void Multiplex::ScanSelectedTo(uint64_t streamEnd) {
    while (SelectedTotal() < streamEnd && ScanOne()) {
    }
}

uint64_t Multiplex::SelectedTotal() const {
    const PayloadIndex* index = SelectedIndex();
    return index ? index->Total() : 0;
}

uint64_t Multiplex::ToFileOffset(uint64_t streamOffset) {
    // One more than the offset, so that the byte at streamOffset is itself indexed.
    ScanSelectedTo(streamOffset + 1);
    const PayloadIndex* index = SelectedIndex();
    if (!index) return 0;
    if (std::optional<uint64_t> at = index->FileOffsetOf(streamOffset)) return *at;
    // Past the end: where the walk stands.
    return index->Empty() ? 0 : scan_;
}

uint64_t Multiplex::FromFileOffset(uint64_t fileOffset) {
    // The walk has to pass fileOffset first, or a piece not yet indexed would be answered with the
    // total so far.
    while (scan_ <= fileOffset && ScanOne()) {
    }
    const PayloadIndex* index = SelectedIndex();
    return index ? index->StreamOffsetOf(fileOffset) : 0;
}

size_t Multiplex::PayloadView::ReadAt(uint64_t offset, uint8_t* destination, size_t n) {
    owner_.ScanSelectedTo(offset + n);
    const PayloadIndex* index = owner_.SelectedIndex();
    return index ? index->Read(owner_.file_, offset, destination, n) : 0;
}

std::optional<uint64_t> Multiplex::PayloadView::Size() const {
    // Until the walk is done the total can still grow, so no size is given.
    if (!owner_.scanDone_) return {};
    return owner_.SelectedTotal();
}

} // namespace zavhost
