// SPDX-License-Identifier: BSD-2-Clause
#include "filters/mpeg_audio/async_byte_stream.h"

#include <algorithm>
#include <cstring>

namespace velm {

// Serves random reads from an IAsyncReader, small ones through one cached block and large aligned
// ones directly into the caller's buffer. The length is asked for once, here; if that fails, size_
// stays empty and reads return 0 bytes. A short count from ReadAt means the end or an error, which
// failed_ tells apart and which stays set.
AsyncByteStream::AsyncByteStream(IAsyncReader* reader) : reader_(reader) {
    LONGLONG total = 0, available = 0;
    if (SUCCEEDED(reader_->Length(&total, &available)) && total >= 0) size_ = uint64_t(total);
}

bool AsyncByteStream::Fill(uint64_t offset) {
    // Rounds down to a block boundary: offset 70000 loads the block at 65536.
    const uint64_t start = offset / kBlock * kBlock;
    if (!size_ || start >= *size_) return false;
    const size_t length = size_t(std::min<uint64_t>(kBlock, *size_ - start));
    block_.resize(length);
    const HRESULT result = reader_->SyncRead(LONGLONG(start), LONG(length), block_.data());
    if (FAILED(result)) {
        failed_ = true;
        // The buffer has been resized already, so it is emptied lest blockStart_ vouch for bytes
        // that were not read.
        block_.clear();
        return false;
    }
    blockStart_ = start;
    return true;
}

size_t AsyncByteStream::ReadAt(uint64_t offset, uint8_t* destination, size_t n) {
    size_t done = 0;
    while (done < n) {
        const uint64_t at = offset + done;
        if (at < blockStart_ || at >= blockStart_ + block_.size()) {
            // Large reads (the decoder's deliveries) go straight to the source.
            if (n - done >= kBlock && at % kBlock == 0 && size_ && at < *size_) {
                // Whole blocks only: of 150000 bytes wanted, 131072 are read here and the other
                // 18928 come through the cache, unless the source ends sooner.
                const size_t length =
                    size_t(std::min<uint64_t>((n - done) / kBlock * kBlock, *size_ - at));
                if (FAILED(reader_->SyncRead(LONGLONG(at), LONG(length), destination + done))) {
                    failed_ = true;
                    return done;
                }
                done += length;
                continue;
            }
            if (!Fill(at)) return done;
        }
        const size_t inside = size_t(at - blockStart_);
        const size_t chunk = std::min(n - done, block_.size() - inside);
        std::memcpy(destination + done, block_.data() + inside, chunk);
        done += chunk;
    }
    return done;
}

} // namespace velm
