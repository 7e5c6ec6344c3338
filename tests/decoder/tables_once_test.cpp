// SPDX-License-Identifier: BSD-2-Clause
// The first stream creations of a process, made on several threads at once,
// build the shared tables exactly once: the window ends up scaled by 32767 a
// single time, as after one creation. This binary creates no other streams.
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "audio/decoder/decoder_tables.h"
#include "audio/decoder/synthesis/synthesis_tables.h"
#include "tests/support/fake_source.h"

namespace {

TEST(TablesOnce, ConcurrentFirstCreationsBuildTheTablesOnce) {
    constexpr int kThreads = 8;
    std::vector<FakeSource> sources(kThreads);
    std::vector<int32_t> status(kThreads, 1);
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([&, t] {
            // Start together, so that the first creations overlap.
            waiting--;
            while (waiting.load() > 0) std::this_thread::yield();
            AudioStream* stream = nullptr;
            status[size_t(t)] = zavCreateAudioStream(&stream, sources[size_t(t)].table());
            if (status[size_t(t)] == 0) status[size_t(t)] = zavDestroyAudioStream(stream);
        });
    }
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < kThreads; t++) EXPECT_EQ(status[size_t(t)], 0) << "thread " << t;

    for (int i = 0; i < 512; i++) {
        float once = float(double(SynthesisWindowCoefficients[i]) * 32767.0);
        ASSERT_EQ(SynthesisWindow[i], once) << "window coefficient " << i;
    }
    for (int i = 0; i < 64; i++) {
        float entry = float(std::pow(2.0, 1.0 - i * 0.3333333333333333));
        ASSERT_EQ(ScaleFactorTable[i], entry) << "scale factor " << i;
    }

    // A later creation leaves them as they are.
    FakeSource source;
    AudioStream* stream = nullptr;
    ASSERT_EQ(zavCreateAudioStream(&stream, source.table()), 0);
    EXPECT_EQ(SynthesisWindow[256], float(double(SynthesisWindowCoefficients[256]) * 32767.0));
    EXPECT_EQ(zavDestroyAudioStream(stream), 0);
}

} // namespace
