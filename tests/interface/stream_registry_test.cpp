// SPDX-License-Identifier: BSD-2-Clause
// The registry of live streams behind the handle checks: membership through
// growth and removal, and checks on some threads while others create and
// destroy streams (run it under the thread sanitizer too).
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "audio/interface/stream_registry.h"
#include "audio/interface/zav.h"
#include "tests/support/fake_source.h"

namespace {

// Addresses that are never dereferenced: the registry only compares them.
const void* FakeStream(uintptr_t i) {
    return reinterpret_cast<const void*>(uintptr_t(0x10000000) + 512 * i);
}

TEST(StreamRegistry, MembershipThroughGrowthAndRemoval) {
    const size_t before = RegisteredStreamCount();
    constexpr uintptr_t kStreams = 1000; // several times the room it starts with
    // Registered out of order, so that insertions land all over the array.
    for (uintptr_t i = 0; i < kStreams; i++)
        ASSERT_TRUE(RegisterStream(FakeStream(i * 7 % kStreams)));
    EXPECT_EQ(RegisteredStreamCount(), before + kStreams);
    ASSERT_TRUE(RegisterStream(FakeStream(3))) << "registering twice";
    EXPECT_EQ(RegisteredStreamCount(), before + kStreams);
    for (uintptr_t i = 0; i < kStreams; i++) ASSERT_TRUE(IsRegisteredStream(FakeStream(i))) << i;
    EXPECT_FALSE(IsRegisteredStream(FakeStream(kStreams)));
    EXPECT_FALSE(IsRegisteredStream(reinterpret_cast<const char*>(FakeStream(5)) + 4));

    for (uintptr_t i = 0; i < kStreams; i += 2) UnregisterStream(FakeStream(i));
    UnregisterStream(FakeStream(kStreams + 1)); // never registered: nothing happens
    EXPECT_EQ(RegisteredStreamCount(), before + kStreams / 2);
    for (uintptr_t i = 0; i < kStreams; i++)
        ASSERT_EQ(IsRegisteredStream(FakeStream(i)), i % 2 == 1) << i;
    for (uintptr_t i = 1; i < kStreams; i += 2) UnregisterStream(FakeStream(i));
    EXPECT_EQ(RegisteredStreamCount(), before);
    EXPECT_FALSE(IsRegisteredStream(FakeStream(1)));
}

TEST(StreamRegistry, LiveStreamsStayValidWhileOthersComeAndGo) {
    // One long-lived stream per checking thread; other threads create and
    // destroy streams as fast as they can. Every check of a live stream must
    // pass. (A destroyed stream's address may come back at once for another
    // thread's new stream, so its checks are left to the single-threaded
    // handle tests.)
    constexpr int kCheckers = 3, kChurners = 3, kRounds = 300;
    std::atomic<int> churning{kChurners};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kCheckers; t++) {
        threads.emplace_back([&] {
            FakeSource source;
            AudioStream* stream = nullptr;
            if (zavCreateAudioStream(&stream, source.table()) != 0) {
                failures++;
                return;
            }
            int32_t value = 0;
            long checks = 0;
            while (churning.load() > 0 || checks < 1000) {
                if (zavGetAudioSP_System(stream, &value) != 0) failures++;
                checks++;
            }
            if (zavDestroyAudioStream(stream) != 0) failures++;
        });
    }
    for (int t = 0; t < kChurners; t++) {
        threads.emplace_back([&] {
            FakeSource source;
            int32_t value = 0;
            for (int i = 0; i < kRounds; i++) {
                AudioStream* stream = nullptr;
                if (zavCreateAudioStream(&stream, source.table()) != 0) {
                    failures++;
                    continue;
                }
                if (zavGetAudioSP_System(stream, &value) != 0) failures++;
                if (zavDestroyAudioStream(stream) != 0) failures++;
            }
            churning--;
        });
    }
    // And one that fills the registry with hundreds of entries and empties it
    // again, so that changes move long runs of the array (and grow it, when
    // this test runs first).
    churning++;
    threads.emplace_back([&] {
        for (int round = 0; round < 20; round++) {
            for (uintptr_t i = 0; i < 500; i++)
                if (!RegisterStream(FakeStream(i * 13 % 500))) failures++;
            for (uintptr_t i = 0; i < 500; i++) UnregisterStream(FakeStream(i));
        }
        churning--;
    });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
