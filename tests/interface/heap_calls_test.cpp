// SPDX-License-Identifier: BSD-2-Clause
// Decoding allocates nothing: not per frame, not at a refused frame, not at
// the end of the input (where the input runs out in the middle of a frame's
// main data, too). The test binary counts every heap call of the process
// while the decode calls run.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/interface/zav.h"
#include "tests/support/fake_source.h"
#include "tests/support/test_data.h"

namespace {
bool counting = false;
long heapCalls = 0;
} // namespace

// glibc's allocator under the usual names, counted while `counting` is set.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
    if (counting) heapCalls++;
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    if (counting) heapCalls++;
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    if (counting) heapCalls++;
    return __libc_realloc(p, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
    if (counting) heapCalls++;
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
    if (counting) heapCalls++;
    *out = __libc_memalign(alignment, n);
    return *out ? 0 : 12; // ENOMEM
}
void free(void* p) {
    if (counting && p) heapCalls++;
    __libc_free(p);
}
}

namespace {

struct Outcome {
    long heapCalls = 0;
    int frames = 0;
    int refusals = 0;
    int32_t finalStatus = 0;
};

// Decodes to the end (or 400 calls) with counting on around the decode calls
// only; the blocks are not copied.
Outcome CountedDecode(const std::vector<uint8_t>& bytes, std::vector<int32_t> deliveries = {}) {
    FakeSource source(bytes);
    source.deliverySizes = std::move(deliveries);
    // The source's own records must not allocate while the count runs.
    source.consumedSeen.reserve(4096);
    source.requestCodes.reserve(4096);
    source.requestValues.reserve(4096);
    source.infoCapacities.reserve(4096);
    AudioStream* stream = nullptr;
    Outcome o;
    if (zavCreateAudioStream(&stream, source.table()) != 0) return o;
    heapCalls = 0;
    counting = true;
    for (int call = 0; call < 400; call++) {
        AudioFrame* frame = nullptr;
        const int32_t status = zavGetNextAudioFrame(stream, &frame);
        if (status == 0) o.frames++;
        if (status == ZAV_STATUS_UNSUPPORTED_STREAM) o.refusals++;
        o.finalStatus = status;
        if (status == ZAV_STATUS_END_OF_STREAM) break;
    }
    counting = false;
    o.heapCalls = heapCalls;
    zavDestroyAudioStream(stream);
    return o;
}

std::vector<uint8_t> Vector(const std::string& name) {
    std::vector<uint8_t> bytes;
    ReadFile(SharedDir() + "/vectors/" + name, &bytes);
    return bytes;
}

// The stream with every frame header's version set to the 2.5 extension,
// which the decoder refuses frame by frame.
std::vector<uint8_t> AsExtensionFrames(std::vector<uint8_t> bytes) {
    for (size_t i = 0; i + 1 < bytes.size(); i++)
        if (bytes[i] == 0xFF && (bytes[i + 1] & 0xF0) == 0xF0) bytes[i + 1] &= 0xE7;
    return bytes;
}

TEST(HeapCalls, NoneWhileDecodingRefusingOrEnding) {
    if (SharedDir().empty()) GTEST_SKIP() << "../shared/vectors not found";
    const std::vector<uint8_t> layer3 = Vector("l3-compl.bit");
    const std::vector<uint8_t> lsf = Vector("M2L3_compl24.bit");
    ASSERT_FALSE(layer3.empty());
    ASSERT_FALSE(lsf.empty());
    // The first 40000 bytes: the input ends inside a frame, while its main
    // data is gathered or its payload loaded.
    const std::vector<uint8_t> cut(layer3.begin(), layer3.begin() + 40000);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<int32_t> deliveries;
        bool refused;
    } cases[] = {
        {"a whole Layer III stream", layer3, {}, false},
        {"in small deliveries", layer3, {1000, 333, 4096}, false},
        {"cut in the middle of a frame", cut, {7000}, false},
        {"every frame refused", AsExtensionFrames(lsf), {}, true},
        {"layer I and II", Vector("l2-fl10.bit"), {}, false},
    };
    for (const Case& c : cases) {
        const Outcome o = CountedDecode(c.bytes, c.deliveries);
        EXPECT_EQ(o.finalStatus, ZAV_STATUS_END_OF_STREAM) << c.what;
        if (c.refused) {
            EXPECT_GT(o.refusals, 20) << c.what;
        } else {
            EXPECT_GT(o.frames, 10) << c.what;
        }
        EXPECT_EQ(o.heapCalls, 0) << c.what;
    }
}

// The counter counts: the same loop around an allocation sees it.
TEST(HeapCalls, TheCounterSeesAnAllocation) {
    heapCalls = 0;
    counting = true;
    void* p = std::malloc(100);
    std::free(p);
    counting = false;
    EXPECT_EQ(heapCalls, 2);
}

} // namespace
