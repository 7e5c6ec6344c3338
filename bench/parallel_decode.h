// SPDX-License-Identifier: BSD-2-Clause
// Decodes one file as N streams on N threads started together, timing each
// thread's CPU time and the wall time until the last stream is done.
#pragma once

#include "bench/decoder.h"

struct ParallelTiming {
    bool ok = false;                // every stream decoded, all with the same outcome
    double cpuSecondsPerStream = 0; // mean CPU time of the decoding threads
    double wallSeconds = 0;         // from the common start to the end of the last stream
    DecodeOutcome outcome;          // of the first stream
};

ParallelTiming DecodeOnThreads(Decoder& decoder, const BenchFile& file, int streams, bool hashPcm);
