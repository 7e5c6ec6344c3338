// SPDX-License-Identifier: BSD-2-Clause
// The source handle is a whole pointer: what the source stores through the
// open request comes back unchanged in every later call, also where a
// pointer has more than 32 bits, and the close request gets the same cell.
#include <cstddef>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "audio/interface/zav.h"
#include "tests/support/bit_writer.h"

namespace {

// Both halves of the 64-bit value are non-zero and differ, and bit 31 is set. A handle squeezed
// through 32 bits would come back as 0x9ABCDEF0, or sign-extended as 0xFFFFFFFF9ABCDEF0, and
// either compares unequal. The pointer is only compared, never dereferenced.
void* const kHandle = reinterpret_cast<void*>(sizeof(void*) == 8 ? uintptr_t(0x123456789ABCDEF0ull)
                                                                 : uintptr_t(0x89ABCDE0u));

// A source that serves bytes from memory and records the handle of each call.
struct RecordingSource {
    // Must stay the first member: Of() turns the table's address into the record's address.
    AudioSource table{};
    std::vector<uint8_t> data;
    size_t position = 0;
    std::vector<void*> handles;
    // Address of the cell passed with the latest open request, kept to compare with the one the
    // close request brings.
    void** openCell = nullptr;
    void* handleAtClose = nullptr;
    int closes = 0;

    // The callbacks receive only a const table pointer, yet have to write to the record around it,
    // hence both casts.
    static RecordingSource* Of(const AudioSource* t) {
        return reinterpret_cast<RecordingSource*>(const_cast<AudioSource*>(t));
    }
    static int32_t ZAV_CALL Read(const AudioSource* t, void* h, void* destination, int32_t* count) {
        RecordingSource* s = Of(t);
        s->handles.push_back(h);
        // Cuts the request to what is left. With 10 bytes remaining, a request for 64 yields 10
        // and the next one yields 0, still with status 0, so the end of the data shows only in the
        // count.
        size_t n = std::min(size_t(*count), s->data.size() - s->position);
        std::memcpy(destination, s->data.data() + s->position, n);
        s->position += n;
        *count = int32_t(n);
        return 0;
    }
    // This entry receives no handle, so there is nothing to record.
    static int32_t ZAV_CALL Information(const AudioSource*, AudioSourceInfo* info) {
        info->streamType = 1;
        info->entryCount = 0;
        return 0;
    }
    static int32_t ZAV_CALL GetDouble(const AudioSource* t, void* h, int32_t, double* out) {
        Of(t)->handles.push_back(h);
        *out = 1.0;
        return 0;
    }
    // Accepts the new position without moving `position`; reads carry on where they were.
    static int32_t ZAV_CALL SetDouble(const AudioSource* t, void* h, const double*) {
        Of(t)->handles.push_back(h);
        return 0;
    }
    static int32_t ZAV_CALL GetAbs(const AudioSource* t, void* h, int32_t, AudioAbsPosition*) {
        Of(t)->handles.push_back(h);
        return 0;
    }
    static int32_t ZAV_CALL SetAbs(const AudioSource* t, void* h, const AudioAbsPosition*) {
        Of(t)->handles.push_back(h);
        return 0;
    }
    static int32_t ZAV_CALL Request(const AudioSource* t, void* h, int32_t, void*) {
        Of(t)->handles.push_back(h);
        return 0;
    }
    // Receives the address of the handle's cell rather than the handle, so these calls add nothing
    // to `handles`. Any mode other than open is counted as a close.
    static int32_t ZAV_CALL OpenClose(const AudioSource* t, void** cell, int32_t mode) {
        RecordingSource* s = Of(t);
        if (mode == ZAV_SOURCE_OPEN) {
            s->openCell = cell;
            *cell = kHandle;
        } else {
            s->closes++;
            EXPECT_EQ(cell, s->openCell) << "close request with another cell";
            // Read through the cell at the moment of closing, which shows that the stored value is
            // still there by then.
            s->handleAtClose = *cell;
        }
        return 0;
    }
    // Rate and time share the same pair of callbacks, and query and request share one, since only
    // the handle they receive matters here.
    explicit RecordingSource(std::vector<uint8_t> bytes) : data(std::move(bytes)) {
        table.read = Read;
        table.information = Information;
        table.getAbsPosition = GetAbs;
        table.setAbsPosition = SetAbs;
        table.getRatePosition = GetDouble;
        table.setRatePosition = SetDouble;
        table.getTimePosition = GetDouble;
        table.setTimePosition = SetDouble;
        table.query = Request;
        table.request = Request;
        table.openClose = OpenClose;
    }
};
// If a member were placed before the table, Of() would yield a wrong address; this stops the build
// instead.
static_assert(offsetof(RecordingSource, table) == 0, "the table opens the record");

TEST(SourceHandle, EveryCallGetsTheWholeStoredHandle) {
    HeaderFields h;
    // Two identical frames, one for each of the decode calls below.
    std::vector<uint8_t> bytes = MakeFrame(h);
    std::vector<uint8_t> second = MakeFrame(h);
    bytes.insert(bytes.end(), second.begin(), second.end());
    RecordingSource source(bytes);
    AudioStream* stream = nullptr;
    ASSERT_EQ(zavCreateAudioStream(&stream, &source.table), 0);
    AudioFrame* frame = nullptr;
    ASSERT_EQ(zavGetNextAudioFrame(stream, &frame), 0);
    ASSERT_EQ(zavGetNextAudioFrame(stream, &frame), 0);
    int32_t active = 0;
    EXPECT_EQ(zavGetActiveAudioLayer(stream, &active), 0);
    EXPECT_EQ(zavDisconnectAudioStream(stream), 0);
    // Checked before reconnecting, while the record still holds what the first close saw.
    EXPECT_EQ(source.handleAtClose, kHandle);
    EXPECT_EQ(zavConnectAudioStream(stream), 0);
    EXPECT_EQ(zavDestroyAudioStream(stream), 0);
    // One close comes from the disconnect and one from destroying the stream after it was
    // connected again.
    EXPECT_EQ(source.closes, 2);

    // Keeps the loop below from passing on an empty or nearly empty list.
    ASSERT_GT(source.handles.size(), 4u);
    for (size_t i = 0; i < source.handles.size(); i++)
        EXPECT_EQ(source.handles[i], kHandle) << "call " << i;
}

} // namespace
