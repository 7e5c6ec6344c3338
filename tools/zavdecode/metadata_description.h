// SPDX-License-Identifier: BSD-2-Clause
// What --info prints of a file's tags and ReplayGain: a block of text
// lines, and the JSON members.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/host/xing_header.h"
#include "tools/zavdecode/metadata.h"

namespace zavdecode {

// The LAME tag's ReplayGain (if the information frame has any), then each
// tag's.
std::vector<ReplayGain> AllReplayGain(const Metadata& metadata,
                                      const std::optional<zavhost::InfoFrame>& infoFrame);

// "Metadata:" and its indented lines; empty when there is nothing to say.
// Control characters in the values are shown as spaces.
std::string MetadataText(const Metadata& metadata, const std::vector<ReplayGain>& replayGain);

// The members "tags", "metadata", "pictures" and "replay_gain" of the
// --info object, each as (name, JSON value).
std::vector<std::pair<std::string, std::string>> MetadataJson(
    const Metadata& metadata, const std::vector<ReplayGain>& replayGain);

} // namespace zavdecode
