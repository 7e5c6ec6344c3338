// SPDX-License-Identifier: BSD-2-Clause
// The bytes of a file source (IAsyncReader) as the host layer reads them:
// random access through SyncRead, with one block cached, since the frame
// walk reads a few bytes per frame.
#pragma once

#include "configurator/framework/com_ptr.h"
#include "tools/host/byte_stream.h"

#include <strmif.h>

#include <vector>

namespace velm {

class AsyncByteStream : public zavhost::ByteStream {
  public:
    explicit AsyncByteStream(IAsyncReader* reader);

    size_t ReadAt(uint64_t offset, uint8_t* destination, size_t n) override;
    std::optional<uint64_t> Size() const override { return size_; }
    bool Failed() const override { return failed_; }
    std::string ErrorText() const override { return failed_ ? "the file source failed" : ""; }

  private:
    static constexpr size_t kBlock = 64 * 1024;
    bool Fill(uint64_t offset);

    ComPtr<IAsyncReader> reader_;
    std::optional<uint64_t> size_;
    std::vector<uint8_t> block_;
    uint64_t blockStart_ = 0;
    bool failed_ = false;
};

} // namespace velm
