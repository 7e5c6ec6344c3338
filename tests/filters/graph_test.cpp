// SPDX-License-Identifier: BSD-2-Clause
// The decoder filter in real Wine graphs, 32 and 64 bit: File Source
// (Async) -> [MPEG-1 Splitter] -> decoder -> Sample Grabber -> Null
// Renderer. The PCM is compared bit for bit with zavdecode's decode of the
// same file by the same library build.
#include "tests/filters/filter_graph.h"
#include "tests/filters/reference_decode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace velm_test {
namespace {

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string Fixture(const std::string& name) {
    return Setting("ZAV_FILTER_FIXTURES") + "/" + name;
}

class FilterGraphTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (Setting("ZAV_FILTER_MODULE").empty() || Setting("ZAV_FILTER_FIXTURES").empty())
            GTEST_SKIP() << "ZAV_FILTER_MODULE and ZAV_FILTER_FIXTURES are not set";
        ASSERT_EQ(CreateDecoder(Setting("ZAV_FILTER_MODULE"), decoder_.ReleaseAndGetAddressOf()),
                  S_OK);
    }
    ComPtr<IBaseFilter> decoder_;
};

// Where two decodes part, for the message.
std::string Difference(const std::vector<int16_t>& got, const std::vector<int16_t>& want) {
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    return "got " + std::to_string(got.size()) + " samples, want " + std::to_string(want.size()) +
           ", first difference at " + std::to_string(i);
}

struct DecodeCase {
    const char* name;
    const char* file;
    Route route;
    const char* reference; // zavdecode's options for the same PCM
    size_t dropped;        // sample frames at its start that this route does not give
};

// What each route gives. Pull: the filter reads the file and trims the
// encoder delay and padding as zavdecode does by default. Push: Wine's
// MPEG-1 Splitter (GStreamer's parser) hands over every frame but the
// information frame of an MPEG-1 Layer III file, and the filter decodes
// every frame it is given: zavdecode --no-gapless without the information
// frame's block of silence (1152 sample frames) for MPEG-1 Layer III; an
// MPEG-2 file's information frame does reach the decoder.
const DecodeCase kDecodeCases[] = {
    {"layer2_pull", "signal.mp2", Route::kPull, "", 0},
    {"layer2_push", "signal.mp2", Route::kPush, "--no-gapless", 0},
    {"layer3_pull", "cbr128.mp3", Route::kPull, "", 0},
    {"layer3_push", "cbr128.mp3", Route::kPush, "--no-gapless", 1152},
    {"lsf_pull", "lsf-mono.mp3", Route::kPull, "", 0},
    {"lsf_push", "lsf-mono.mp3", Route::kPush, "--no-gapless", 0},
    {"vbr_info_pull", "vbr.mp3", Route::kPull, "", 0},
    {"vbr_info_push", "vbr.mp3", Route::kPush, "--no-gapless", 1152},
};

class DecodeTest : public FilterGraphTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(DecodeTest, GivesTheLibrarysPcm) {
    const DecodeCase& c = GetParam();
    std::vector<int16_t> want;
    ASSERT_TRUE(ZavdecodePcm(Setting("ZAV_ZAVDECODE"), Fixture(c.file), c.reference, &want));
    GraphOptions options;
    options.route = c.route;
    const GraphRun run = RunGraph(decoder_.Get(), Fixture(c.file), options);
    ASSERT_EQ(run.built, S_OK) << run.failure;
    ASSERT_EQ(run.completed, S_OK) << run.failure;
    EXPECT_EQ(run.event, EC_COMPLETE);
    ASSERT_GT(run.channels, 0);
    const size_t dropped = c.dropped * size_t(run.channels);
    ASSERT_GE(want.size(), dropped);
    want.erase(want.begin(), want.begin() + std::ptrdiff_t(dropped));
    EXPECT_TRUE(run.pcm == want) << Difference(run.pcm, want);
    ASSERT_FALSE(run.samples.empty());
    EXPECT_TRUE(run.samples.front().discontinuity);
}

INSTANTIATE_TEST_SUITE_P(Files, DecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace velm_test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}
