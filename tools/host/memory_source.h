// SPDX-License-Identifier: BSD-2-Clause
// An AudioSource over a file already in memory, as a host with its own
// buffer would write it: each read copies the next 32768 bytes, positions
// are answered from the bytes consumed, seeking is refused (the benchmark
// decodes straight through).
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/interface/zav.h"

struct MemorySource {
    AudioSource table; // first, so that a callback finds the source from the table's address
    const uint8_t* data;
    size_t size;
    size_t position;     // next byte to deliver
    size_t lastDelivery; // offset of the last delivery's first byte
    int32_t bitRate;     // from request 12, for the time position
};

void InitMemorySource(MemorySource* source, const uint8_t* data, size_t size);
