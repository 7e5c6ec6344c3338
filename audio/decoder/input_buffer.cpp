// SPDX-License-Identifier: BSD-2-Clause
#include "audio/decoder/input_buffer.h"

#include <cstdlib>
#include <cstring>

// Keeps a sliding view of the source: one store with a history area in front of a window, where
// RefillInput moves the last bytes of the old window into the history area before it reads the
// next delivery. Offsets count from the window start, so negative ones reach back into the
// history, and each refill shifts the recorded ones to match. The readers, seeks and copies refill
// when they run off the window. Once a read delivers nothing, `exhausted` stops further refills
// until it is cleared.
InputBuffer* CreateInputBuffer() {
    InputBuffer* input = static_cast<InputBuffer*>(std::calloc(1, sizeof(InputBuffer)));
    if (!input) return nullptr;
    input->history = static_cast<MainDataHistory*>(std::calloc(1, sizeof(MainDataHistory)));
    input->store = static_cast<uint8_t*>(std::calloc(1, kStoreBytes));
    if (!input->history || !input->store) {
        // Either pointer may be null here, which free accepts.
        ReleaseInputBuffer(input);
        return nullptr;
    }
    // Until a first delivery sets the real count, a reset clears the whole store.
    input->lastDeliverySize = kStoreBytes;
    input->windowStart = input->store + kHistoryBytes;
    input->windowEnd = input->cursor = input->windowStart;
    return input;
}

void ReleaseInputBuffer(InputBuffer* input) {
    if (!input) return;
    std::free(input->history);
    std::free(input->store);
    std::free(input);
}

void ResetInputBuffer(InputBuffer* input) {
    std::memset(input->history, 0, sizeof(MainDataHistory));
    input->exhausted = 0;
    input->windowEnd = input->cursor = input->windowStart;
    int32_t clear = input->lastDeliverySize;
    if (clear < 0) clear = 0;
    if (clear > kStoreBytes) clear = kStoreBytes;
    std::memset(input->store, 0, size_t(clear));
}

int32_t RefillInput(InputBuffer* input) {
    if (input->exhausted) return 0;
    // Keep the 2048 bytes that end at the window end in front of the new window.
    std::memmove(input->windowStart - kHistoryBytes, input->windowEnd - kHistoryBytes,
                 kHistoryBytes);
    // The old window's length is what every recorded offset moves back by. After a 4096-byte
    // window, an entry at 4000 becomes -96 and can still be reached in the history; one at 1000
    // becomes -3096 and is dropped.
    int32_t consumed = int32_t(input->windowEnd - input->windowStart);
    MainDataHistory* h = input->history;
    for (int i = 0; i < kMainDataHistoryEntries; i++) {
        h->offset[i] -= consumed;
        if (h->offset[i] < -kHistoryBytes) {
            h->offset[i] = 0;
            h->bytesBeforeMainData[i] = 0;
            // Entries are newest first: this one and every older one are gone.
            if (h->known > i) h->known = i;
        }
    }
    h->firstByte -= consumed;
    if (h->firstByte < -kHistoryBytes) h->firstByte = -kHistoryBytes;
    // Empties the window before the read, so a source that delivers nothing leaves no old bytes to
    // be read again.
    input->windowEnd = input->cursor = input->windowStart;

    // Goes in as the room in the window and comes back as the number of bytes delivered.
    int32_t count = kWindowBytes;
    const AudioSource* source = input->source;
    source->read(source, input->sourceHandle, input->windowStart, &count);
    // A source may not place more than the window holds.
    if (count < 0) count = 0;
    if (count > kWindowBytes) count = kWindowBytes;
    if (count == 0) {
        input->exhausted = 1;
        return 0;
    }

    input->cursor = input->windowStart;
    input->windowEnd = input->windowStart + count;
    input->lastDeliverySize = count;
    return count;
}

uint32_t ReadHeaderWord(InputBuffer* input) {
    while (!input->exhausted) {
        if (ReadInputByte(input) != 0xFF) continue;
        uint32_t b = ReadInputByte(input);
        // Both bytes are used up when the second fails the test. A second FF passes it.
        if (b < 0xE0) continue;
        uint32_t c = ReadInputByte(input);
        uint32_t d = ReadInputByte(input);
        // A word cut off by the end of the input is dropped. The 0 returned then cannot be a
        // header, whose top byte is FF.
        if (input->exhausted) break;
        return 0xFF000000u | b << 16 | c << 8 | d;
    }
    return 0;
}

int32_t SkipToSync(InputBuffer* input) {
    while (ReadInputByte(input) != 0xFF && !input->exhausted) {
    }
    // Step over further bytes whose high nibble is F; the cursor then goes two
    // bytes before the first other byte (just read), which may put it in the
    // history area.
    while ((ReadInputByte(input) & 0xF0) == 0xF0) {
    }
    if (input->exhausted) return InputOffset(input);
    // With FF FB 90 the byte 90 ends the loop and the cursor returns to FF, where ReadHeaderWord
    // can find the header.
    input->cursor -= 3;
    if (input->cursor < input->store) input->cursor = input->store;
    return InputOffset(input);
}

// A cursor below the history area would leave the store.
static uint8_t* ClampToStore(InputBuffer* input, uint8_t* p) {
    return p < input->store ? input->store : p;
}

// The cursor to from + n. Where that lies at or past the window end, the
// rest of n after the window is taken into the next delivery, with one
// refill only: a place beyond that delivery is not carried further, and the
// next read refills again. Returns the n applied.
static int32_t MoveCursor(InputBuffer* input, uint8_t* from, int32_t n) {
    if (input->exhausted) return 0;
    if (n < int32_t(input->windowEnd - from)) {
        input->cursor = ClampToStore(input, from + n);
        return n;
    }
    n -= int32_t(input->windowEnd - from);
    if (RefillInput(input) == 0) return n;
    if (n > kWindowBytes) n = kWindowBytes;
    input->cursor = input->windowStart + n;
    return n;
}

int32_t SeekInput(InputBuffer* input, int32_t offset) {
    return MoveCursor(input, input->windowStart, offset);
}

int32_t SkipInput(InputBuffer* input, int32_t n) {
    return MoveCursor(input, input->cursor, n);
}

void CopyInputBytes(InputBuffer* input, uint8_t* dst, int32_t n) {
    if (input->exhausted) return;
    while (n > 0) {
        // After this test at least one byte is available, so each pass makes progress. If the
        // input ends here, the rest of dst stays unwritten and only `exhausted` tells the caller.
        if (input->cursor >= input->windowEnd && RefillInput(input) == 0) return;
        int32_t chunk = int32_t(input->windowEnd - input->cursor);
        if (chunk > n) chunk = n;
        std::memcpy(dst, input->cursor, size_t(chunk));
        input->cursor += chunk;
        dst += chunk;
        n -= chunk;
    }
}

void PushHistoryEntry(InputBuffer* input, int32_t offset, int32_t bytesBeforeMainData) {
    MainDataHistory* h = input->history;
    // Runs from the oldest entry down, so that each is copied before it is overwritten; the oldest
    // falls out.
    for (int i = kMainDataHistoryEntries - 1; i > 0; i--) {
        h->offset[i] = h->offset[i - 1];
        h->bytesBeforeMainData[i] = h->bytesBeforeMainData[i - 1];
        h->mainDataBegin[i] = h->mainDataBegin[i - 1];
    }
    h->offset[0] = offset;
    h->bytesBeforeMainData[0] = bytesBeforeMainData;
    h->mainDataBegin[0] = 0;
    if (h->known < kMainDataHistoryEntries) h->known++;
}

void SetMainDataBegin(InputBuffer* input, int32_t value) {
    // Applies to the newest entry, so the frame's PushHistoryEntry must come first; it sets this
    // field to 0.
    input->history->mainDataBegin[0] = value;
}
