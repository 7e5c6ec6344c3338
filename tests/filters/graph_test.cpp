// SPDX-License-Identifier: BSD-2-Clause
// The decoder filter in real Wine graphs, 32 and 64 bit: File Source
// (Async) -> [MPEG-1 Splitter] -> decoder -> Sample Grabber -> Null
// Renderer. The PCM is compared bit for bit with zavdecode's decode of the
// same file by the same library build.
#include "filters/mpeg_audio/decoder_status.h"
#include "tests/filters/filter_graph.h"
#include "tests/filters/reference_decode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// SetPositions to 2.000 s before the run, in pull mode, where the filter
// seeks itself: the output is zavdecode --start 2, sample for sample. Time
// stamps restart at 0 with the new segment, as renderers expect after a
// seek; the position is in the samples' media times and in the seeking
// interface.
TEST_F(FilterGraphTest, SeeksSampleExactlyInPullMode) {
    for (const char* file : {"cbr128.mp3", "signal.mp2"}) {
        SCOPED_TRACE(file);
        std::vector<int16_t> want;
        ASSERT_TRUE(ZavdecodePcm(Setting("ZAV_ZAVDECODE"), Fixture(file), "--start 2", &want));
        GraphOptions options;
        options.seekTo = 20000000; // 2.000 s
        const GraphRun run = RunGraph(decoder_.Get(), Fixture(file), options);
        ASSERT_EQ(run.completed, S_OK) << run.failure;
        ASSERT_FALSE(run.samples.empty());
        const GrabbedSample& first = run.samples.front();
        ASSERT_TRUE(first.hasTime && first.hasMediaTime);
        EXPECT_EQ(first.start, 0);
        EXPECT_EQ(first.mediaStart, LONGLONG(2 * run.rate)); // sample 88200 at 44.1 kHz
        EXPECT_TRUE(first.discontinuity);
        EXPECT_TRUE(run.pcm == want) << Difference(run.pcm, want);
    }
}

TEST_F(FilterGraphTest, ReportsGaplessDurationAndConvertsFormats) {
    // Seeking is asked of the output pin, as a renderer does.
    std::vector<int16_t> want;
    ASSERT_TRUE(ZavdecodePcm(Setting("ZAV_ZAVDECODE"), Fixture("cbr128.mp3"), "", &want));
    GraphOptions options;
    options.seekTo = 0;
    const GraphRun run = RunGraph(decoder_.Get(), Fixture("cbr128.mp3"), options);
    ASSERT_EQ(run.completed, S_OK) << run.failure;
    ASSERT_EQ(run.channels, 2);
    // Every sample's stop is the next one's start, and the last ends at
    // the duration of the gapless output.
    REFERENCE_TIME expected = 0;
    for (const GrabbedSample& s : run.samples) {
        ASSERT_EQ(s.start, expected);
        expected = s.stop;
    }
    const LONGLONG frames = LONGLONG(want.size() / 2);
    EXPECT_EQ(expected, frames * 10000000 / run.rate);
}

// Types that are no MPEG audio are refused at the input pin.
TEST_F(FilterGraphTest, RefusesOtherMediaTypes) {
    ComPtr<IPin> input = FindPin(decoder_.Get(), PINDIR_INPUT);
    ASSERT_TRUE(input);
    AM_MEDIA_TYPE pcm = {};
    pcm.majortype = MEDIATYPE_Audio;
    pcm.subtype = MEDIASUBTYPE_PCM;
    EXPECT_EQ(input->QueryAccept(&pcm), S_FALSE);
    AM_MEDIA_TYPE stream = {};
    stream.majortype = MEDIATYPE_Stream;
    stream.subtype = MEDIASUBTYPE_WAVE;
    EXPECT_EQ(input->QueryAccept(&stream), S_FALSE);

    // Offered by a real output pin, such a file fails the connection,
    // whatever type the source gives it (Wine's names a WAV file MPEG-1 audio).
    ComPtr<IGraphBuilder> graph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               graph.ReleaseAndGetVoidAddressOf()),
              S_OK);
    ComPtr<IBaseFilter> source;
    ASSERT_EQ(CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               source.ReleaseAndGetVoidAddressOf()),
              S_OK);
    graph->AddFilter(source.Get(), L"source");
    graph->AddFilter(decoder_.Get(), L"decoder");
    ComPtr<IFileSourceFilter> load;
    source->QueryInterface(IID_IFileSourceFilter, load.ReleaseAndGetVoidAddressOf());
    ASSERT_EQ(load->Load(Wide(WindowsPath(Fixture("signal44.wav"))).c_str(), nullptr), S_OK);
    ComPtr<IPin> output = FindPin(source.Get(), PINDIR_OUTPUT);
    AM_MEDIA_TYPE offered = {};
    ASSERT_EQ(output->ConnectionMediaType(&offered), VFW_E_NOT_CONNECTED);
    AM_MEDIA_TYPE wave = {};
    wave.majortype = MEDIATYPE_Stream;
    wave.subtype = MEDIASUBTYPE_WAVE;
    EXPECT_EQ(input->ReceiveConnection(output.Get(), &wave), VFW_E_TYPE_NOT_ACCEPTED);
    // A stream the source does not name is taken only if it is MPEG audio.
    AM_MEDIA_TYPE unnamed = {};
    unnamed.majortype = MEDIATYPE_Stream;
    EXPECT_EQ(input->ReceiveConnection(output.Get(), &unnamed), VFW_E_TYPE_NOT_ACCEPTED);
    EXPECT_FALSE(SUCCEEDED(graph->ConnectDirect(output.Get(), input.Get(), nullptr)));
    graph->RemoveFilter(decoder_.Get());
}

// A file with a stretch of garbage in its middle plays to the end in both
// routes; pull mode gives zavdecode's PCM of it, and the filter counts the
// damage.
TEST_F(FilterGraphTest, DamagedFilePlaysToTheEnd) {
    std::FILE* in = std::fopen(Fixture("cbr128.mp3").c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::vector<unsigned char> bytes(1 << 20);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    std::fclose(in);
    ASSERT_GT(bytes.size(), 30000u);
    unsigned state = 12345;
    for (size_t i = 15000; i < 19000; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = (i % 97 == 0) ? 0xFF : (unsigned char)(state >> 16);
    }
    char folder[MAX_PATH], name[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
    ASSERT_NE(GetTempFileNameA(folder, "dmg", 0, name), 0u);
    std::FILE* out = std::fopen(name, "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);

    std::vector<int16_t> want;
    ASSERT_TRUE(ZavdecodePcm(Setting("ZAV_ZAVDECODE"), name, "", &want));
    for (Route route : {Route::kPull, Route::kPush}) {
        SCOPED_TRACE(route == Route::kPull ? "pull" : "push");
        GraphOptions options;
        options.route = route;
        const GraphRun run = RunGraph(decoder_.Get(), name, options);
        EXPECT_EQ(run.completed, S_OK) << run.failure;
        EXPECT_EQ(run.event, EC_COMPLETE);
        // Most of the file's 2.4 s come out whatever the route.
        EXPECT_GT(run.pcm.size(), want.size() * 3 / 4);
        if (route == Route::kPull) {
            EXPECT_TRUE(run.pcm == want) << Difference(run.pcm, want);
        }
        ComPtr<velm::IDecoderStatus> status;
        ASSERT_EQ(
            decoder_->QueryInterface(velm::kIidDecoderStatus, status.ReleaseAndGetVoidAddressOf()),
            S_OK);
        velm::DecoderStatus figures;
        ASSERT_EQ(status->GetStatus(&figures), S_OK);
        EXPECT_GT(figures.framesDecoded, 50u);
        if (route == Route::kPull) {
            EXPECT_GT(figures.damagedFrames, 0u);
        }
        EXPECT_EQ(figures.layer, 3);
        EXPECT_EQ(figures.sampleRate, 44100);
    }
    DeleteFileA(name);
}

// The settings are read when a graph starts: "fast" decodes with zavopt,
// and the channel choice shapes the output.
TEST_F(FilterGraphTest, SettingsReachTheNextRun) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Velm\\MPEG Audio Decoder", 0, nullptr,
                              0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    auto set = [&](const char* name, DWORD value) {
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value);
    };
    set("Library", 1);
    std::vector<int16_t> opt, gen;
    ASSERT_TRUE(ZavdecodePcm(Setting("ZAV_ZAVDECODE"), Fixture("cbr128.mp3"), "--lib opt", &opt));
    ASSERT_TRUE(ZavdecodePcm(Setting("ZAV_ZAVDECODE"), Fixture("cbr128.mp3"), "", &gen));
    ASSERT_FALSE(opt == gen);
    GraphRun run = RunGraph(decoder_.Get(), Fixture("cbr128.mp3"), GraphOptions());
    EXPECT_EQ(run.completed, S_OK) << run.failure;
    EXPECT_TRUE(run.pcm == opt) << Difference(run.pcm, opt);

    // Mono mix, decoded without trimming: a fresh filter proposes one channel.
    set("Library", 0);
    set("Output Channels", 2);
    set("Gapless", 0);
    ComPtr<IBaseFilter> fresh;
    ASSERT_EQ(CreateDecoder(Setting("ZAV_FILTER_MODULE"), fresh.ReleaseAndGetAddressOf()), S_OK);
    std::vector<int16_t> mono;
    ASSERT_TRUE(ZavdecodePcm(Setting("ZAV_ZAVDECODE"), Fixture("cbr128.mp3"),
                             "--no-gapless --channels 1", &mono));
    run = RunGraph(fresh.Get(), Fixture("cbr128.mp3"), GraphOptions());
    RegCloseKey(key);
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Velm\\MPEG Audio Decoder");
    EXPECT_EQ(run.completed, S_OK) << run.failure;
    EXPECT_EQ(run.channels, 1);
    EXPECT_TRUE(run.pcm == mono) << Difference(run.pcm, mono);
}

} // namespace
} // namespace velm_test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}
