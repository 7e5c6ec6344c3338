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
    std::fflush(f);
    auto in = FileInput::FromStream(f, true);
    EXPECT_TRUE(in->Seekable());
    EXPECT_EQ(*in->Size(), data.size());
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
    EXPECT_FALSE(FileInput::Open(".", &error));
    EXPECT_EQ(error, "is a directory");
}

#ifndef _WIN32
TEST(FileInput, PipeKeepsWhatItRead) {
    std::vector<uint8_t> data = Pattern(3 * 1024 * 1024 + 17);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::thread writer([&] {
        size_t done = 0;
        while (done < data.size()) {
            ssize_t n =
                write(fds[1], data.data() + done, std::min<size_t>(65536, data.size() - done));
            if (n <= 0) break;
            done += size_t(n);
        }
        close(fds[1]);
    });
    auto in = FileInput::FromStream(fdopen(fds[0], "rb"), true);
    EXPECT_FALSE(in->Seekable());
    EXPECT_FALSE(in->Size());
    std::vector<uint8_t> b(1000);
    ASSERT_EQ(in->ReadAt(2 * 1024 * 1024, b.data(), b.size()), b.size());
    EXPECT_TRUE(std::equal(b.begin(), b.end(), data.begin() + 2 * 1024 * 1024));
    // Earlier bytes are still there.
    ASSERT_EQ(in->ReadAt(100, b.data(), b.size()), b.size());
    EXPECT_TRUE(std::equal(b.begin(), b.end(), data.begin() + 100));
    EXPECT_FALSE(in->Size());
    in->Prefetch(UINT64_MAX);
    ASSERT_TRUE(in->Size());
    EXPECT_EQ(*in->Size(), data.size());
    EXPECT_EQ(in->ReadAt(data.size() - 5, b.data(), b.size()), 5u);
    writer.join();
}
#endif

} // namespace
} // namespace zavdecode
