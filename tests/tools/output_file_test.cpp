// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include "tools/zavdecode/output_file.h"

namespace zavdecode {
namespace {

TEST(OutputFile, TemporaryNamesFitTheFileSystem) {
    EXPECT_EQ(TemporaryName("k.wav", 1234, 0, 255), ".k.wav.zavdecode-1234-0.part");
    // Too long for the limit: the name is cut, a hash of the whole added.
    const std::string a(250, 'a'), b = std::string(249, 'a') + "b";
    const std::string ta = TemporaryName(a, 4194303, 4000000000u, 255);
    const std::string tb = TemporaryName(b, 4194303, 4000000000u, 255);
    EXPECT_LE(ta.size(), 255u);
    EXPECT_NE(ta, tb);
    EXPECT_EQ(ta.substr(0, 11), "." + std::string(10, 'a'));
    EXPECT_NE(ta.find(".zavdecode-4194303-4000000000.part"), std::string::npos);
    // Never inside a UTF-8 sequence: two-byte letters from the start.
    std::string letters;
    while (letters.size() < 250) letters += "\xc3\xa9";
    const std::string tl = TemporaryName(letters, 7, 0, 255);
    const size_t cut = tl.find('~');
    ASSERT_NE(cut, std::string::npos);
    EXPECT_EQ((cut - 1) % 2, 0u);
}

TEST(OutputFile, PartialNames) {
    const struct {
        const char* path;
        int attempt;
        const char* partial;
    } cases[] = {
        {"k.wav", 1, "k.partial.wav"},      {"dir/k.wav", 1, "dir/k.partial.wav"},
        {"k.wav", 2, "k.partial-2.wav"},    {"noextension", 1, "noextension.partial"},
        {".hidden", 1, ".hidden.partial"},  {"a.b/c", 1, "a.b/c.partial"},
        {"d\\x.y.raw", 1, "d\\x.y.partial.raw"},
    };
    for (const auto& c : cases) EXPECT_EQ(PartialName(c.path, c.attempt), c.partial) << c.path;
}

} // namespace
} // namespace zavdecode
