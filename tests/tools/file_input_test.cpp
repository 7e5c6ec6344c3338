// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "tools/zavdecode/file_input.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace zavdecode {
namespace {

// The byte sequence moves on by one every 512 bytes: index 0 gives 0, while index 512 gives 1,
// since 512 * 131 is a multiple of 256. Data taken from a place 512 bytes off therefore does not
// compare equal.
std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 131 + (i >> 9));
    return v;
}

TEST(FileInput, RegularFileAtAnyOffset) {
    std::vector<uint8_t> data = Pattern(3 * FileInput::kFileBlock + 123);
    std::FILE* f = std::tmpfile();
    ASSERT_TRUE(f);
    std::fwrite(data.data(), 1, data.size(), f);
    // The written bytes must leave the stdio buffer before the input asks for the size. The
    // stream's position is at the end here, so ReadAt has to go by its offset alone.
    std::fflush(f);
    auto in = FileInput::FromStream(f, true);
    EXPECT_TRUE(in->Seekable());
    EXPECT_EQ(*in->Size(), data.size());
    // The order jumps from the end back to the start, so reads need not move forward. The first
    // offset leaves 10 bytes, a short read; the last starts 3 bytes before a block's end and runs
    // through the whole next block into a third.
    for (uint64_t offset :
         {uint64_t(data.size() - 10), uint64_t(5), uint64_t(FileInput::kFileBlock - 3)}) {
        std::vector<uint8_t> b(FileInput::kFileBlock + 50);
        size_t got = in->ReadAt(offset, b.data(), b.size());
        ASSERT_EQ(got, std::min<size_t>(b.size(), data.size() - size_t(offset)));
        EXPECT_TRUE(std::equal(b.begin(), b.begin() + long(got), data.begin() + long(offset)));
    }
    uint8_t x;
    EXPECT_EQ(in->ReadAt(data.size(), &x, 1), 0u);
}

TEST(FileInput, MissingFileAndDirectory) {
    std::string error;
    EXPECT_FALSE(FileInput::Open("/nonexistent/zavdecode/file.mp3", &error));
    EXPECT_FALSE(error.empty());
    // On POSIX systems opening a directory for reading can succeed, so it needs a check and a
    // message of its own.
    EXPECT_FALSE(FileInput::Open(".", &error));
    EXPECT_EQ(error, "is a directory");
}

#ifndef _WIN32
// A pipe fed by a thread with data, closed at the end.
class FedPipe {
  public:
    // The vector is held by reference and read by the thread, so it must outlive this object; the
    // tests declare it first.
    explicit FedPipe(const std::vector<uint8_t>& data) : data_(data) {
        EXPECT_EQ(pipe(fds_), 0);
        writer_ = std::thread([this] {
            size_t done = 0;
            while (done < data_.size()) {
                // A pipe may take fewer bytes than offered, so the loop goes on from what was
                // really written.
                ssize_t n = write(fds_[1], data_.data() + done,
                                  std::min<size_t>(65536, data_.size() - done));
                if (n <= 0) break;
                done += size_t(n);
            }
            // Closing the write end is what lets the reader see the end of the data; otherwise it
            // would wait for more.
            close(fds_[1]);
        });
    }
    // A std::thread that is still joinable when destroyed ends the program. The join waits until
    // the writer has delivered everything or a write has failed.
    ~FedPipe() { writer_.join(); }
    std::FILE* ReadEnd() { return fdopen(fds_[0], "rb"); }

  private:
    const std::vector<uint8_t>& data_;
    int fds_[2];
    std::thread writer_;
};

TEST(FileInput, PipeKeepsItsRetentionBehindTheFurthestRead) {
    std::vector<uint8_t> data = Pattern(3 * 1024 * 1024 + 17);
    FedPipe pipe(data);
    auto in = FileInput::FromStream(pipe.ReadEnd(), true);
    EXPECT_FALSE(in->Seekable());
    // A pipe's length is unknown until its end has been read, so Size is empty here and holds a
    // value only after the Prefetch below.
    EXPECT_FALSE(in->Size());
    std::vector<uint8_t> b(1000);
    const uint64_t far = 2 * 1024 * 1024;
    ASSERT_EQ(in->ReadAt(far, b.data(), b.size()), b.size());
    EXPECT_TRUE(std::equal(b.begin(), b.end(), data.begin() + long(far)));
    // Bytes within the retention behind it are still there, older ones not.
    const uint64_t back = far - FileInput::kPipeRetention + FileInput::kPipeChunk;
    ASSERT_EQ(in->ReadAt(back, b.data(), b.size()), b.size());
    EXPECT_TRUE(std::equal(b.begin(), b.end(), data.begin() + long(back)));
    // Dropped bytes give a count of 0, not other data; offset 100 is far behind what is retained.
    EXPECT_EQ(in->ReadAt(100, b.data(), b.size()), 0u);
    EXPECT_FALSE(in->Size());
    // An offset beyond any data makes the input read the pipe to its end, and from then on the
    // size is known.
    in->Prefetch(UINT64_MAX);
    ASSERT_TRUE(in->Size());
    EXPECT_EQ(*in->Size(), data.size());
    EXPECT_EQ(in->ReadAt(data.size() - 5, b.data(), b.size()), 5u);
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 5, data.end() - 5));
}

TEST(FileInput, PipeMemoryStaysBoundedOnALongStream) {
    std::vector<uint8_t> data = Pattern(40 * 1024 * 1024);
    FedPipe pipe(data);
    auto in = FileInput::FromStream(pipe.ReadEnd(), true);
    std::vector<uint8_t> b(32768);
    size_t largest = 0;
    bool same = true;
    // Reads forward without gaps: 40 MiB in steps of 32768 bytes makes 1280 reads, each followed
    // by a look at the memory held.
    for (uint64_t at = 0; at < data.size(); at += b.size()) {
        size_t got = in->ReadAt(at, b.data(), b.size());
        // The count is checked first, so std::equal runs only over a length known to fit both
        // buffers.
        same = same && got == std::min<size_t>(b.size(), data.size() - at) &&
               std::equal(b.begin(), b.begin() + long(got), data.begin() + long(at));
        largest = std::max(largest, in->RetainedBytes());
    }
    EXPECT_TRUE(same);
    // The limit does not depend on the stream's length: the retention plus the one chunk that may
    // be held on top of it.
    EXPECT_LE(largest, FileInput::kPipeRetention + FileInput::kPipeChunk);
}
#endif

} // namespace
} // namespace zavdecode
