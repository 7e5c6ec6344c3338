// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/zavdecode/output_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace zavdecode {
namespace {

// Checks how OutputFile writes under a temporary name and settles the final one, using real files
// in the working directory. WriteThrough runs the whole sequence: open, start, write, finish,
// commit. The tests then look at which files exist and what they hold, and remove them by name.
// OwnProcess supplies the number that marks a temporary file as belonging to this process.
long OwnProcess() {
#ifdef _WIN32
    return long(GetCurrentProcessId());
#else
    return long(getpid());
#endif
}

// A file that cannot be opened reads as an empty string, so a size check of 4 also proves that the
// file is there.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary that closes at the end of the statement, so the text is in the file
// before the caller goes on. Earlier contents are replaced.
void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool Exists(const std::string& path) {
    return std::ifstream(path).good();
}

// A file written through OutputFile and committed; *keptAs where it went
// when not at the path.
bool WriteThrough(const std::string& path, bool complete, std::string* keptAs) {
    OutputFile file(path);
    std::string error;
    auto writer = file.Open(false, &error);
    if (!writer) return false;
    // Two 16-bit samples give the 4 bytes that the tests expect in a raw file.
    const int16_t s[] = {1, 2};
    if (!writer->Start(1, 8000) || !writer->Write(s, 2) || !writer->Finish()) return false;
    return file.Commit(complete, keptAs, &error);
}

TEST(OutputFile, ACutOutputNeverReplacesAFinishedOne) {
    const std::string path = "zavdecode-output-file-test.raw";
    const std::string partial = "zavdecode-output-file-test.partial.raw";
    const std::string second = "zavdecode-output-file-test.partial-2.raw";
    // Files left by an interrupted run would change which partial name is free.
    for (const std::string& p : {path, partial, second}) std::remove(p.c_str());
    std::string keptAs;
    // No file there: even a cut output takes the path.
    ASSERT_TRUE(WriteThrough(path, false, &keptAs));
    EXPECT_TRUE(keptAs.empty());
    EXPECT_EQ(Contents(path).size(), 4u);
    // From here on the path is taken, so a cut output goes to the partial name, and the next one
    // to the numbered name.
    Put(path, "finished");
    ASSERT_TRUE(WriteThrough(path, false, &keptAs));
    EXPECT_EQ(keptAs, partial);
    ASSERT_TRUE(WriteThrough(path, false, &keptAs));
    EXPECT_EQ(keptAs, second);
    EXPECT_EQ(Contents(path), "finished");
    EXPECT_EQ(Contents(partial).size(), 4u);
    // A complete one replaces it.
    ASSERT_TRUE(WriteThrough(path, true, &keptAs));
    // keptAs still held the second partial name, so this shows that it is cleared.
    EXPECT_TRUE(keptAs.empty());
    EXPECT_EQ(Contents(path).size(), 4u);
    for (const std::string& p : {path, partial, second}) std::remove(p.c_str());
}

TEST(OutputFile, StaleTemporaryFilesAreRemoved) {
    const std::string path = "zavdecode-stale-test.raw";
    // A process number no process has, and this process's own.
    const std::string gone = TemporaryName(path, 4194000, 3, 255);
    // The process number in the name decides: the other file is removed, while this one counts as
    // in use and stays.
    const std::string own = TemporaryName(path, OwnProcess(), 999, 255);
    Put(gone, "left over");
    Put(own, "in use");
    std::string keptAs;
    ASSERT_TRUE(WriteThrough(path, true, &keptAs));
    EXPECT_FALSE(Exists(gone));
    EXPECT_TRUE(Exists(own));
    for (const std::string& p : {path, gone, own}) std::remove(p.c_str());
}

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
    // Taking off the leading dot leaves the bytes kept from the name; an odd count would mean half
    // a letter.
    EXPECT_EQ((cut - 1) % 2, 0u);
}

// The first attempt has no number. A dot in a directory name or at the start of a file name does
// not begin an extension, so .partial then goes at the end.
TEST(OutputFile, PartialNames) {
    const struct {
        const char* path;
        int attempt;
        const char* partial;
    } cases[] = {
        {"k.wav", 1, "k.partial.wav"},           {"dir/k.wav", 1, "dir/k.partial.wav"},
        {"k.wav", 2, "k.partial-2.wav"},         {"noextension", 1, "noextension.partial"},
        {".hidden", 1, ".hidden.partial"},       {"a.b/c", 1, "a.b/c.partial"},
        {"d\\x.y.raw", 1, "d\\x.y.partial.raw"},
    };
    for (const auto& c : cases) EXPECT_EQ(PartialName(c.path, c.attempt), c.partial) << c.path;
}

} // namespace
} // namespace zavdecode
