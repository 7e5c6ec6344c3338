// SPDX-License-Identifier: BSD-2-Clause
#include "audio/decoder/bit_reader.h"

#include <cstdlib>
#include <cstring>

#include "audio/decoder/input_buffer.h"

BitReader* CreateBitReader() {
    BitReader* reader = static_cast<BitReader*>(std::calloc(1, sizeof(BitReader)));
    if (!reader) return nullptr;
    reader->begin = static_cast<uint32_t*>(std::calloc(kBitReaderWords, sizeof(uint32_t)));
    if (!reader->begin) {
        std::free(reader);
        return nullptr;
    }
    ResetBitReader(reader);
    return reader;
}

void ReleaseBitReader(BitReader* reader) {
    if (!reader) return;
    std::free(reader->begin);
    std::free(reader);
}

void ResetBitReader(BitReader* reader) {
    std::memset(reader->begin, 0, kBitReaderBytes);
    reader->cursor = nullptr;
    reader->end = nullptr;
    reader->bitIndex = 31;
}

// The word whose most significant byte is the first of the four in memory.
static uint32_t BigEndianWord(uint32_t inMemoryOrder) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return inMemoryOrder;
#else
    return __builtin_bswap32(inMemoryOrder);
#endif
}

static int32_t PayloadWords(int32_t n) {
    if (n <= 0) return 0;
    int32_t words = (n + 3) / 4;
    return words > kBitReaderWords ? kBitReaderWords : words;
}

void StartPayload(BitReader* reader, int32_t n) {
    reader->cursor = reader->begin;
    reader->end = reader->begin + PayloadWords(n);
    reader->bitIndex = 31;
}

void FinishPayload(BitReader* reader, int32_t n) {
    int32_t words = PayloadWords(n);
    for (int32_t i = 0; i < words; i++) {
        uint32_t word;
        std::memcpy(&word, BitReaderBytes(reader) + 4 * i, sizeof word);
        reader->begin[i] = BigEndianWord(word);
    }
}

void LoadFramePayload(BitReader* reader, InputBuffer* input, int32_t n) {
    if (n < 0) n = 0;
    if (n > kBitReaderBytes) n = kBitReaderBytes;
    StartPayload(reader, n);
    if (input->cursor < input->windowEnd && n <= input->windowEnd - input->cursor) {
        std::memcpy(BitReaderBytes(reader), input->cursor, size_t(n));
        input->cursor += n;
    } else {
        // The payload continues in the next delivery: one refill only. A short
        // delivery leaves older store bytes in the payload and the cursor past
        // the window end, so the next header search refills and resynchronises.
        int32_t head =
            input->cursor < input->windowEnd ? int32_t(input->windowEnd - input->cursor) : 0;
        std::memcpy(BitReaderBytes(reader), input->cursor, size_t(head));
        if (RefillInput(input) == 0) return; // the frame is abandoned
        std::memcpy(BitReaderBytes(reader) + head, input->windowStart, size_t(n - head));
        input->cursor = input->windowStart + (n - head);
    }
    FinishPayload(reader, n);
}
