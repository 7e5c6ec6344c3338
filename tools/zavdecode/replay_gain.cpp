// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/replay_gain.h"

#include <cmath>
#include <cstdlib>

namespace zavdecode {
namespace {

// Matches a tag item against four ReplayGain keys and stores its number in the matching field. The
// key, with its ASCII letters upper-cased, picks the field; the value is then parsed and
// range-checked. The field is written last, so a rejected item leaves an earlier value in place.
std::string Upper(const std::string& text) {
    std::string out;
    for (char c : text) out += char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return out;
}

// "-6.50 dB", "+1.2dB", "0.988": the number in front.
std::optional<double> Number(const std::string& text) {
    const char* start = text.c_str();
    while (*start == ' ') ++start;
    char* end = nullptr;
    const double v = std::strtod(start, &end);
    // strtod stops at the first character that is not part of a number, so a unit such as "dB" is
    // ignored. Text without a number leaves end at start, and "inf" or "nan" parse but are refused
    // here.
    if (end == start || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace

bool NoteReplayGain(const std::string& key, const std::string& value, ReplayGain* out) {
    const std::string k = Upper(key);
    std::optional<double>* slot = k == "REPLAYGAIN_TRACK_GAIN"   ? &out->trackGain
                                  : k == "REPLAYGAIN_TRACK_PEAK" ? &out->trackPeak
                                  : k == "REPLAYGAIN_ALBUM_GAIN" ? &out->albumGain
                                  : k == "REPLAYGAIN_ALBUM_PEAK" ? &out->albumPeak
                                                                 : nullptr;
    if (!slot) return false;
    std::optional<double> v = Number(value);
    const bool peak = slot == &out->trackPeak || slot == &out->albumPeak;
    // Ends included, a gain may run from -100 to 100 and a peak from 0 to 100: "-6.50 dB" passes
    // as a gain but not as a peak.
    if (!v || (peak ? *v < 0 || *v > 100 : std::fabs(*v) > 100)) return false;
    *slot = v;
    return true;
}

} // namespace zavdecode
