// SPDX-License-Identifier: BSD-2-Clause
// Input buffer: compressed bytes as the source delivered them, a 32768-byte
// window preceded by a 2048-byte history area holding the bytes delivered
// before the window, plus the history of the last frames for the Layer III
// bit reservoir.
//
// The end of the input: when the source delivers no bytes, the refill marks
// the buffer exhausted and returns 0. From then on every operation below
// reads zeros and moves nothing, and no refill asks the source again, until
// the next decode starts (or a reset). The frame driver and the main-data
// assembly check the mark after each step that can refill and abandon the
// frame there with -20: nothing of the abandoned frame is rolled back.
#pragma once

#include <cstdint>

#include "audio/interface/zav.h"

// The history reaches as far back as a reservoir can: 255 bytes of main data
// at the low rates, where the smallest frames (8 kbit/s at 24 kHz, one
// channel, with an error check word: 24 bytes, 15 of them before the main
// data) carry 9 bytes each, span 29 frames before the current one; MPEG-1's
// 511 bytes span at most 7 (32 kbit/s at 48 kHz: 75 bytes per frame). All of
// them lie within the 2048-byte history area.
enum {
    kHistoryBytes = 2048,
    kWindowBytes = ZAV_READ_SIZE,
    kStoreBytes = kHistoryBytes + kWindowBytes,
    kMainDataHistoryEntries = 32
};

struct MainDataHistory {
    int32_t offset[kMainDataHistoryEntries];              // first header byte, from window start
    int32_t bytesBeforeMainData[kMainDataHistoryEntries]; // header, check word, side information
    int32_t mainDataBegin[kMainDataHistoryEntries];
    // Entries 0..known-1 are frames of the stream whose bytes the store
    // still holds: since the last reset, and not yet dropped by a refill.
    int32_t known;
    // The first byte delivered since the last reset, from window start (at
    // most kHistoryBytes before it): bytes before it are not the stream's.
    int32_t firstByte;
};

struct InputBuffer {
    uint8_t* store;           // kStoreBytes, heap
    int32_t lastDeliverySize; // kStoreBytes at creation, then the byte count of the last delivery
    uint8_t* windowStart;     // store + kHistoryBytes
    uint8_t* windowEnd;
    uint8_t* cursor; // may lie in the history area, or past the window end after a short delivery
    MainDataHistory* history;
    void* sourceHandle; // written by the source's open slot
    const AudioSource* source;
    int32_t exhausted; // the last refill got no bytes (see above)
};

InputBuffer* CreateInputBuffer();
void ReleaseInputBuffer(InputBuffer* input);
void ResetInputBuffer(InputBuffer* input);

// Returns the number of bytes delivered, or 0 at the end of the input, which
// marks the buffer exhausted. An exhausted buffer is not refilled again.
int32_t RefillInput(InputBuffer* input);

// The next byte, refilling at the window end; 0 once the buffer is exhausted.
inline uint8_t ReadInputByte(InputBuffer* input) {
    if (input->cursor >= input->windowEnd && RefillInput(input) == 0) return 0;
    return *input->cursor++;
}

// The operations below stop where a refill finds the end of the input; the
// caller checks `exhausted`.

uint32_t ReadHeaderWord(InputBuffer* input);
int32_t SkipToSync(InputBuffer* input);
int32_t SeekInput(InputBuffer* input, int32_t offset);
int32_t SkipInput(InputBuffer* input, int32_t n);
inline int32_t InputOffset(const InputBuffer* input) {
    return int32_t(input->cursor - input->windowStart);
}

// Copies n bytes from the cursor to dst, refilling whenever the window ends.
void CopyInputBytes(InputBuffer* input, uint8_t* dst, int32_t n);

void PushHistoryEntry(InputBuffer* input, int32_t offset, int32_t bytesBeforeMainData);
void SetMainDataBegin(InputBuffer* input, int32_t value);
