// SPDX-License-Identifier: BSD-2-Clause
// The synthesis back end's part of the process-wide tables, which
// InitDecoderTables builds once per process.
#pragma once

#include "audio/cpu/cpu_level.h"

// Fills window with SynthesisWindow as this back end keeps it (see
// decoder_tables.h) and builds the back end's own tables and its kernel
// table for the processor level.
void InitSynthesisTables(CpuLevel level, float* window);
