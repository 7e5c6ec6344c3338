// SPDX-License-Identifier: BSD-2-Clause
// The decoder filter in real Wine graphs, 32 and 64 bit: File Source
// (Async) -> [MPEG-1 Splitter] -> decoder -> Sample Grabber -> Null
// Renderer. The PCM is compared bit for bit with zavdecode's decode of the
// same file by the same library build.
#include "filters/mpeg_audio/decoder_status.h"
#include "tests/filters/change_sink.h"
#include "tests/filters/filter_graph.h"
#include "tests/filters/reference_decode.h"

#include <gtest/gtest.h>

#include <algorithm>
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

std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        unsigned char block[65536];
        size_t got;
        while ((got = std::fread(block, 1, sizeof block, in)) > 0)
            bytes.insert(bytes.end(), block, block + got);
        std::fclose(in);
    }
    return bytes;
}

// A file of these bytes in the temporary folder (empty on failure); the
// caller deletes it.
std::string WriteTemporaryFile(const std::vector<unsigned char>& bytes) {
    char folder[MAX_PATH], name[MAX_PATH];
    if (GetTempPathA(MAX_PATH, folder) == 0 || GetTempFileNameA(folder, "flt", 0, name) == 0)
        return "";
    std::FILE* out = std::fopen(name, "wb");
    if (out == nullptr) return "";
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    std::fclose(out);
    return written ? name : "";
}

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

// Types that are no MPEG audio are refused at the input pin, and so are
// files that hold none.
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
    // A transport stream whose only audio is AAC has nothing for us.
    ComPtr<IBaseFilter> multiplex;
    ASSERT_EQ(CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               multiplex.ReleaseAndGetVoidAddressOf()),
              S_OK);
    graph->AddFilter(multiplex.Get(), L"multiplex");
    multiplex->QueryInterface(IID_IFileSourceFilter, load.ReleaseAndGetVoidAddressOf());
    ASSERT_EQ(load->Load(Wide(WindowsPath(Fixture("aac.ts"))).c_str(), nullptr), S_OK);
    EXPECT_FALSE(SUCCEEDED(
        graph->ConnectDirect(FindPin(multiplex.Get(), PINDIR_OUTPUT).Get(), input.Get(), nullptr)));
    graph->RemoveFilter(decoder_.Get());
}

// A file with a stretch of garbage in its middle plays to the end in both
// routes; pull mode gives zavdecode's PCM of it, and the filter counts the
// damage.
TEST_F(FilterGraphTest, DamagedFilePlaysToTheEnd) {
    std::vector<unsigned char> bytes = ReadBytes(Fixture("cbr128.mp3"));
    ASSERT_GT(bytes.size(), 30000u);
    unsigned state = 12345;
    for (size_t i = 15000; i < 19000; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = (i % 97 == 0) ? 0xFF : (unsigned char)(state >> 16);
    }
    const std::string name = WriteTemporaryFile(bytes);
    ASSERT_FALSE(name.empty());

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
    DeleteFileA(name.c_str());
}

// The samples that carried a type, by index.
std::vector<size_t> Typed(const GraphRun& run) {
    std::vector<size_t> typed;
    for (size_t i = 0; i < run.samples.size(); ++i)
        if (run.samples[i].newType) typed.push_back(i);
    return typed;
}

// Two files joined, each with its information frame: a mono part, then a
// stereo one, both at 44.1 kHz, in pull mode. The gapless output is each
// part's own decode, one after the other.
class FormatChangeTest : public FilterGraphTest {
  protected:
    void SetUp() override {
        FilterGraphTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::vector<unsigned char> bytes = ReadBytes(Fixture("mono44.mp3"));
        const std::vector<unsigned char> second = ReadBytes(Fixture("cbr128.mp3"));
        ASSERT_FALSE(bytes.empty() || second.empty()) << "mono44.mp3 or cbr128.mp3 is missing";
        bytes.insert(bytes.end(), second.begin(), second.end());
        joined_ = WriteTemporaryFile(bytes);
        ASSERT_FALSE(joined_.empty());
        ASSERT_TRUE(ZavdecodePcm(Setting("ZAV_ZAVDECODE"), Fixture("mono44.mp3"), "", &mono_));
        ASSERT_TRUE(ZavdecodePcm(Setting("ZAV_ZAVDECODE"), Fixture("cbr128.mp3"), "", &stereo_));
    }
    void TearDown() override {
        if (!joined_.empty()) DeleteFileA(joined_.c_str());
    }

    // The index of the sample that begins the stereo part: the first one
    // past the mono part's samples; every sample before it is mono and
    // every one from it on stereo, at 44.1 kHz.
    size_t SecondPartAt(const GraphRun& run) {
        const LONGLONG monoFrames = LONGLONG(mono_.size());
        size_t at = run.samples.size();
        for (size_t i = 0; i < run.samples.size(); ++i) {
            const GrabbedSample& sample = run.samples[i];
            const bool mono = sample.mediaStart < monoFrames;
            if (!mono && at == run.samples.size()) at = i;
            if (sample.rate != 44100 || sample.channels != (mono ? 1 : 2) ||
                (mono && sample.mediaStop > monoFrames)) {
                ADD_FAILURE() << "sample " << i << " at " << sample.mediaStart << ".."
                              << sample.mediaStop << " in " << sample.rate << " Hz with "
                              << sample.channels << " channels; the mono part has " << monoFrames
                              << " frames";
                break;
            }
        }
        EXPECT_LT(at, run.samples.size()) << "no sample of the stereo part";
        if (at < run.samples.size()) {
            EXPECT_EQ(run.samples[at].mediaStart, monoFrames);
        }
        return at;
    }
    std::vector<int16_t> BothParts() const {
        std::vector<int16_t> both = mono_;
        both.insert(both.end(), stereo_.begin(), stereo_.end());
        return both;
    }
    std::string joined_;
    std::vector<int16_t> mono_, stereo_;
};

// Downstream that takes the new type on a sample (Wine's Sample Grabber)
// gets it on the first sample of the stereo part, and only there. Run
// again in the same graph, the first sample says mono again: downstream
// was left at stereo.
TEST_F(FormatChangeTest, TheNewTypeComesOnTheFirstSampleOfThePart) {
    GraphRun run = RunGraph(decoder_.Get(), joined_, GraphOptions());
    ASSERT_EQ(run.completed, S_OK) << run.failure;
    EXPECT_EQ(run.event, EC_COMPLETE);
    ASSERT_EQ(run.channels, 1);
    size_t at = SecondPartAt(run);
    EXPECT_EQ(Typed(run), std::vector<size_t>{at});
    const std::vector<int16_t> both = BothParts();
    EXPECT_TRUE(run.pcm == both) << Difference(run.pcm, both);

    GraphOptions twice;
    twice.runs = 2;
    run = RunGraph(decoder_.Get(), joined_, twice);
    ASSERT_EQ(run.completed, S_OK) << run.failure;
    at = SecondPartAt(run);
    EXPECT_EQ(Typed(run), (std::vector<size_t>{0, at}));
    EXPECT_TRUE(run.pcm == both) << Difference(run.pcm, both);
}

// Downstream that takes no sample of a new type but takes its connection
// again while running: the connection changes just before the stereo part,
// and no sample carries a type.
TEST_F(FormatChangeTest, ASinkThatReconnectsGetsTheNewConnection) {
    GraphOptions options;
    options.sink = [](GraphRun& run) { return CreateChangeSink(ChangeSinkMode::kReconnects, run); };
    const GraphRun run = RunGraph(decoder_.Get(), joined_, options);
    ASSERT_EQ(run.completed, S_OK) << run.failure;
    EXPECT_EQ(run.event, EC_COMPLETE);
    const size_t at = SecondPartAt(run);
    EXPECT_EQ(run.reconnections, std::vector<size_t>{at});
    EXPECT_TRUE(Typed(run).empty());
    const std::vector<int16_t> both = BothParts();
    EXPECT_TRUE(run.pcm == both) << Difference(run.pcm, both);
}

// Downstream that takes neither keeps its channels: the stereo part comes
// mixed to mono, as zavdecode --channels 1 mixes it, and the graph plays
// to the end.
TEST_F(FormatChangeTest, ASinkThatRefusesKeepsItsChannels) {
    GraphOptions options;
    options.sink = [](GraphRun& run) { return CreateChangeSink(ChangeSinkMode::kRefuses, run); };
    const GraphRun run = RunGraph(decoder_.Get(), joined_, options);
    ASSERT_EQ(run.completed, S_OK) << run.failure;
    EXPECT_EQ(run.event, EC_COMPLETE);
    EXPECT_TRUE(run.reconnections.empty());
    EXPECT_TRUE(Typed(run).empty());
    for (const GrabbedSample& sample : run.samples) ASSERT_EQ(sample.channels, 1);
    std::vector<int16_t> mixed;
    ASSERT_TRUE(
        ZavdecodePcm(Setting("ZAV_ZAVDECODE"), Fixture("cbr128.mp3"), "--channels 1", &mixed));
    std::vector<int16_t> want = mono_;
    want.insert(want.end(), mixed.begin(), mixed.end());
    EXPECT_TRUE(run.pcm == want) << Difference(run.pcm, want);
}

// Two files joined at other rates, in pull mode: cbr128.mp3 (44.1 kHz, with
// its information frame), then a 48 kHz file. The filter hands each part
// out at its own rate, each exactly as it decodes alone: every frame of
// both, none lost or made up where the rate changes, and the first part's
// padding trimmed. (zavdecode converts such a part to the first part's
// rate, so the reference is the two files decoded one by one.)
class RateChangeTest : public FilterGraphTest {
  protected:
    void TearDown() override {
        if (!joined_.empty()) DeleteFileA(joined_.c_str());
    }
    void Join(const char* second) {
        std::vector<unsigned char> bytes = ReadBytes(Fixture("cbr128.mp3"));
        const std::vector<unsigned char> more = ReadBytes(Fixture(second));
        ASSERT_FALSE(bytes.empty() || more.empty()) << "cbr128.mp3 or " << second << " is missing";
        bytes.insert(bytes.end(), more.begin(), more.end());
        joined_ = WriteTemporaryFile(bytes);
        ASSERT_FALSE(joined_.empty());
        std::vector<int16_t> after;
        ASSERT_TRUE(ZavdecodePcm(Setting("ZAV_ZAVDECODE"), Fixture("cbr128.mp3"), "", &first_));
        ASSERT_TRUE(ZavdecodePcm(Setting("ZAV_ZAVDECODE"), Fixture(second), "", &after));
        both_ = first_;
        both_.insert(both_.end(), after.begin(), after.end());
    }
    // Sample frames of the first part (both are stereo).
    LONGLONG FirstFrames() const { return LONGLONG(first_.size() / 2); }

    std::string joined_;
    std::vector<int16_t> first_, both_;
};

class RateChangeCaseTest : public RateChangeTest,
                           public ::testing::WithParamInterface<const char*> {};

// Downstream that takes the new rate on a sample gets it on the first sample
// of the second part, and the time stamps go on without a gap or an overlap;
// the duration counts both parts. Downstream that takes no other rate gets
// the first part at its own rate, then the abort (EC_ERRORABORT).
TEST_P(RateChangeCaseTest, EachPartComesAtItsOwnRate) {
    ASSERT_NO_FATAL_FAILURE(Join(GetParam()));
    GraphOptions options;
    LONGLONG duration = -1;
    options.beforeRun = [&](IBaseFilter* decoder) {
        ComPtr<IMediaSeeking> seeking;
        FindPin(decoder, PINDIR_OUTPUT)
            ->QueryInterface(IID_IMediaSeeking, seeking.ReleaseAndGetVoidAddressOf());
        ASSERT_TRUE(seeking);
        LONGLONG time = 0;
        ASSERT_EQ(seeking->GetDuration(&time), S_OK);
        ASSERT_EQ(seeking->ConvertTimeFormat(&duration, &TIME_FORMAT_SAMPLE, time,
                                             &TIME_FORMAT_MEDIA_TIME),
                  S_OK);
    };
    const GraphRun taken = RunGraph(decoder_.Get(), joined_, options);
    ASSERT_EQ(taken.completed, S_OK) << taken.failure;
    EXPECT_EQ(taken.event, EC_COMPLETE);
    EXPECT_EQ(duration, LONGLONG(both_.size() / 2));
    EXPECT_TRUE(taken.pcm == both_) << Difference(taken.pcm, both_);
    const std::vector<size_t> typed = Typed(taken);
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(taken.samples[typed[0]].mediaStart, FirstFrames());
    for (size_t i = 0; i < taken.samples.size(); ++i) {
        ASSERT_EQ(taken.samples[i].rate, i < typed[0] ? 44100 : 48000) << "sample " << i;
        if (i > 0) {
            ASSERT_EQ(taken.samples[i].start, taken.samples[i - 1].stop) << "sample " << i;
        }
    }

    options.beforeRun = nullptr;
    options.sink = [](GraphRun& run) { return CreateChangeSink(ChangeSinkMode::kRefuses, run); };
    const GraphRun refused = RunGraph(decoder_.Get(), joined_, options);
    ASSERT_EQ(refused.completed, S_OK) << refused.failure;
    EXPECT_EQ(refused.event, EC_ERRORABORT);
    EXPECT_TRUE(refused.pcm == first_) << Difference(refused.pcm, first_);
    for (const GrabbedSample& sample : refused.samples) EXPECT_EQ(sample.rate, 44100);
}

// The second part without an information frame of its own (plain48.mp3),
// and with one (cbr48.mp3), which trims its delay and padding.
INSTANTIATE_TEST_SUITE_P(SecondParts, RateChangeCaseTest,
                         ::testing::Values("plain48.mp3", "cbr48.mp3"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             const std::string file = info.param;
                             return file.substr(0, file.find('.'));
                         });

// A place in the second part is reached by decoding from the start: frames
// are counted in the first part's. Sought before the run (3.000 s), and while
// the graph plays the second part (4.500 s), after the stream was taken up
// at the change: the output from there is the two parts' from that sample.
TEST_F(RateChangeTest, SeeksIntoTheSecondPart) {
    ASSERT_NO_FATAL_FAILURE(Join("plain48.mp3"));
    auto from = [&](LONGLONG sample) {
        return std::vector<int16_t>(both_.begin() + std::ptrdiff_t(sample * 2), both_.end());
    };
    GraphOptions options;
    options.seekTo = 30000000;
    const GraphRun sought = RunGraph(decoder_.Get(), joined_, options);
    ASSERT_EQ(sought.completed, S_OK) << sought.failure;
    ASSERT_FALSE(sought.samples.empty());
    EXPECT_EQ(sought.samples.front().mediaStart, 3 * 44100);
    EXPECT_EQ(sought.samples.front().rate, 48000);
    const std::vector<int16_t> tail = from(3 * 44100);
    EXPECT_TRUE(sought.pcm == tail) << Difference(sought.pcm, tail);

    // In real time, the seek once the first sample at 48 kHz has come.
    const GraphRun plain = RunGraph(decoder_.Get(), joined_, GraphOptions());
    const std::vector<size_t> typed = Typed(plain);
    ASSERT_EQ(typed.size(), 1u);
    GraphOptions playing;
    playing.realTime = true;
    playing.actAfter = typed[0] + 1;
    HRESULT seek = E_FAIL;
    playing.whileRunning = [&](IBaseFilter* decoder) {
        ComPtr<IMediaSeeking> seeking;
        FindPin(decoder, PINDIR_OUTPUT)
            ->QueryInterface(IID_IMediaSeeking, seeking.ReleaseAndGetVoidAddressOf());
        LONGLONG position = 45000000;
        seek = seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr,
                                     AM_SEEKING_NoPositioning);
    };
    const GraphRun run = RunGraph(decoder_.Get(), joined_, playing);
    ASSERT_EQ(run.completed, S_OK) << run.failure;
    EXPECT_EQ(seek, S_OK);
    size_t at = 1;
    while (at < run.samples.size() && !run.samples[at].discontinuity) ++at;
    ASSERT_LT(at, run.samples.size()) << "no discontinuity after the seek";
    EXPECT_GT(at, typed[0]);
    EXPECT_EQ(run.samples[at].mediaStart, 45 * 4410);
    size_t before = 0;
    for (size_t i = 0; i < at; ++i) before += run.samples[i].bytes / 2;
    const std::vector<int16_t> after(run.pcm.begin() + std::ptrdiff_t(before), run.pcm.end());
    const std::vector<int16_t> rest = from(45 * 4410);
    EXPECT_TRUE(after == rest) << "after the seek: " << Difference(after, rest);
}

// Program and transport streams in pull mode: IAMStreamSelect offers their
// MPEG audio streams in zavdecode --list-streams order, and the one enabled
// is decoded as zavdecode --stream N decodes it.
struct MultiplexCase {
    const char* file;
    std::vector<std::wstring> names; // of the streams offered
};

const MultiplexCase kMultiplexCases[] = {
    {"system.mpg", {L"MPEG audio 0x1c0", L"MPEG audio 0x1c1"}},
    {"program.vob", {L"MPEG audio 0x1c0", L"MPEG audio 0x1c1"}},
    // Its AC-3 stream is not offered.
    {"transport.ts", {L"MPEG audio 0x101 (eng)", L"MPEG audio 0x102 (deu)", L"MPEG audio 0x103"}},
    {"transport.m2ts", {L"MPEG audio 0x1100", L"MPEG audio 0x1101"}},
};

ComPtr<IAMStreamSelect> StreamSelect(IBaseFilter* decoder) {
    ComPtr<IAMStreamSelect> select;
    decoder->QueryInterface(IID_IAMStreamSelect, select.ReleaseAndGetVoidAddressOf());
    return select;
}

class MultiplexTest : public FilterGraphTest,
                      public ::testing::WithParamInterface<MultiplexCase> {};

TEST_P(MultiplexTest, DecodesTheStreamEnabled) {
    const MultiplexCase& c = GetParam();
    for (size_t n = 0; n < c.names.size(); ++n) {
        SCOPED_TRACE("stream " + std::to_string(n));
        std::vector<int16_t> want;
        ASSERT_TRUE(ZavdecodePcm(Setting("ZAV_ZAVDECODE"), Fixture(c.file),
                                 "--stream " + std::to_string(n), &want));
        GraphOptions options;
        options.beforeRun = [&](IBaseFilter* decoder) {
            ComPtr<IAMStreamSelect> select = StreamSelect(decoder);
            ASSERT_TRUE(select);
            DWORD count = 0;
            ASSERT_EQ(select->Count(&count), S_OK);
            ASSERT_EQ(count, c.names.size());
            EXPECT_EQ(select->Enable(LONG(n), AMSTREAMSELECTENABLE_ENABLE), S_OK);
            for (DWORD i = 0; i < count; ++i) {
                DWORD flags = 0, group = 1;
                WCHAR* name = nullptr;
                AM_MEDIA_TYPE* type = nullptr;
                ASSERT_EQ(
                    select->Info(LONG(i), &type, &flags, nullptr, &group, &name, nullptr, nullptr),
                    S_OK);
                EXPECT_EQ(std::wstring(name), c.names[i]);
                EXPECT_EQ(flags,
                          i == n ? DWORD(AMSTREAMSELECTINFO_ENABLED | AMSTREAMSELECTINFO_EXCLUSIVE)
                                 : 0u);
                EXPECT_EQ(group, 0u);
                ASSERT_NE(type, nullptr);
                EXPECT_TRUE(IsEqualGUID(type->majortype, MEDIATYPE_Audio));
                CoTaskMemFree(name);
                if (type->pbFormat != nullptr) CoTaskMemFree(type->pbFormat);
                CoTaskMemFree(type);
            }
            EXPECT_EQ(select->Info(LONG(count), nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr),
                      S_FALSE);
            EXPECT_EQ(select->Enable(LONG(count), AMSTREAMSELECTENABLE_ENABLE), E_INVALIDARG);
        };
        const GraphRun run = RunGraph(decoder_.Get(), Fixture(c.file), options);
        ASSERT_EQ(run.completed, S_OK) << run.failure;
        EXPECT_EQ(run.event, EC_COMPLETE);
        EXPECT_TRUE(run.pcm == want) << Difference(run.pcm, want);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MultiplexTest, ::testing::ValuesIn(kMultiplexCases),
                         [](const ::testing::TestParamInfo<MultiplexCase>& info) {
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (ch == '.') ch = '_';
                             return name;
                         });

// Another stream enabled while the graph plays: the first stream's audio up
// to there, then, after a flush, the other one from the time reached, each
// exactly as zavdecode decodes it.
TEST_F(FilterGraphTest, SwitchesStreamsWhilePlaying) {
    std::vector<int16_t> first, second;
    ASSERT_TRUE(
        ZavdecodePcm(Setting("ZAV_ZAVDECODE"), Fixture("system.mpg"), "--stream 0", &first));
    ASSERT_TRUE(
        ZavdecodePcm(Setting("ZAV_ZAVDECODE"), Fixture("system.mpg"), "--stream 1", &second));
    GraphOptions options;
    options.realTime = true;
    options.actAfter = 20;
    HRESULT switched = E_FAIL;
    options.whileRunning = [&](IBaseFilter* decoder) {
        switched = StreamSelect(decoder)->Enable(1, AMSTREAMSELECTENABLE_ENABLE);
    };
    const GraphRun run = RunGraph(decoder_.Get(), Fixture("system.mpg"), options);
    ASSERT_EQ(run.completed, S_OK) << run.failure;
    EXPECT_EQ(run.event, EC_COMPLETE);
    EXPECT_EQ(switched, S_OK);
    size_t at = 1;
    while (at < run.samples.size() && !run.samples[at].discontinuity) ++at;
    ASSERT_LT(at, run.samples.size()) << "no discontinuity after the switch";
    size_t before = 0;
    for (size_t i = 0; i < at; ++i) before += run.samples[i].bytes / 2;
    ASSERT_GE(before, 20u * 1152u);
    ASSERT_LE(before, first.size());
    EXPECT_TRUE(
        std::equal(run.pcm.begin(), run.pcm.begin() + std::ptrdiff_t(before), first.begin()))
        << "before the switch";
    const size_t from = size_t(run.samples[at].mediaStart) * 2;
    ASSERT_LT(from, second.size());
    const std::vector<int16_t> after(run.pcm.begin() + std::ptrdiff_t(before), run.pcm.end());
    const std::vector<int16_t> tail(second.begin() + std::ptrdiff_t(from), second.end());
    EXPECT_TRUE(after == tail) << "after the switch: " << Difference(after, tail);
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
