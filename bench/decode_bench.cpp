// SPDX-License-Identifier: BSD-2-Clause
// Decoding speed of one library build through its public interface, from
// memory (no file or output cost): files given by ZAV_BENCH_FILES, a
// colon-separated list. Reports seconds of audio decoded per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/fake_source.h"
#include "tests/support/test_data.h"

namespace {

// Times the decoding of files held in memory: main reads the listed files and registers a
// benchmark for each, and DecodeFile decodes the whole stream once per iteration. Source and
// stream are made anew inside the timed loop, so opening and closing count too. The benchmarks run
// after all registrations and look their bytes up in main's vector, which has to outlive the run.
void DecodeFile(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    double audioSeconds = 0;
    for (auto _ : state) {
        FakeSource source(bytes);
        AudioStream* stream = nullptr;
        if (zavCreateAudioStream(&stream, source.table()) != 0) {
            state.SkipWithError("stream refused");
            return;
        }
        AudioFrame* frame;
        while (zavGetNextAudioFrame(stream, &frame) != ZAV_STATUS_END_OF_STREAM) {
            // A frame without a sample rate adds no time, which also keeps the division from a
            // zero divisor.
            if (frame && frame->sampleRate)
                audioSeconds += double(frame->samplesPerChannel) / frame->sampleRate;
            benchmark::DoNotOptimize(frame);
            // Cleared so that a call that sets no frame cannot count the previous one again.
            frame = nullptr;
        }
        zavDestroyAudioStream(stream);
    }
    // kIsRate divides by the measured time: 600 s of audio decoded in 2 s shows as 300.
    state.counters["realtime_x"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    const char* list = std::getenv("ZAV_BENCH_FILES");
    std::vector<std::vector<uint8_t>> files;
    std::string all = list ? list : "";
    size_t start = 0;
    // "a::b" yields "a", an empty piece that is skipped, and "b".
    while (start < all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string path = all.substr(start, end - start);
        std::vector<uint8_t> bytes;
        if (!path.empty() && ReadFile(path, &bytes)) {
            files.push_back(std::move(bytes));
            // The lambda keeps an index, not a reference to the element, because a later push_back
            // may move the elements.
            benchmark::RegisterBenchmark(
                path.substr(path.find_last_of('/') + 1).c_str(),
                [&files, i = files.size() - 1](benchmark::State& s) { DecodeFile(s, files[i]); })
                ->Unit(benchmark::kMillisecond);
        }
        start = end + 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
