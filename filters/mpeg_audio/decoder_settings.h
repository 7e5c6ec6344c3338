// SPDX-License-Identifier: BSD-2-Clause
// The filter's settings, kept as REG_DWORD values under
// HKCU\Software\Velm\MPEG Audio Decoder: the page writes them when it is
// applied, and the filter reads them when a graph starts.
#pragma once

#include <cstdint>

namespace velm {

enum class LibraryChoice : uint32_t {
    kPrecise = 0, // zavgen, floating-point synthesis
    kFast = 1,    // zavopt, fixed-point synthesis
};

enum class ChannelChoice : uint32_t {
    kAsSource = 0,
    kStereo = 1,
    kMonoMix = 2,
    kLeft = 3,
    kRight = 4,
};
constexpr uint32_t kChannelChoiceCount = 5;

struct DecoderSettings {
    LibraryChoice library = LibraryChoice::kPrecise;
    ChannelChoice channels = ChannelChoice::kAsSource;
    bool gapless = true; // pull mode only: trim the encoder delay and padding
};

// Values missing or out of range read as the defaults above.
DecoderSettings ReadDecoderSettings();
bool WriteDecoderSettings(const DecoderSettings& settings);

// The value names, as they stand in the registry.
constexpr const char kLibraryValue[] = "Library";
constexpr const char kChannelsValue[] = "Output Channels";
constexpr const char kGaplessValue[] = "Gapless";

} // namespace velm
