// SPDX-License-Identifier: BSD-2-Clause
// The set-up of the process-wide decoder tables, above the parts that own
// them: the synthesis back end's (synthesis_tables.h), the scale factors
// (decoder_tables.h) and Layer III's (layer3.h).
#pragma once

#include <cstdint>

// Builds the synthesis back end's tables for the chosen processor level and
// the scale factors once per process (also when first streams are created
// on several threads), then runs BuildHuffmanTables and InitLayer3Tables,
// which guard themselves the same way. Returns 0.
int32_t InitDecoderTables();
