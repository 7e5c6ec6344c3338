// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
// Keeps one status line on standard error up to date by returning to column zero and writing over
// the old text. FiguresOf reduces a range and the decoder's position to a fraction and a total,
// the two optional figures Update can show beside the position and the speed. enabled_ is settled
// at construction, while shown_ is set by drawing and reset by Clear, so Clear writes nothing
// unless a line is up.
#define ZAV_ISATTY _isatty
#define ZAV_FILENO _fileno
#else
#include <unistd.h>
#define ZAV_ISATTY isatty
#define ZAV_FILENO fileno
#endif

namespace zavdecode {
namespace {

// 75.5 gives 1:15.5, but 3725.9 gives 1:02:05, without tenths.
std::string Clock(double seconds) {
    // The negated test also catches NaN, whose conversion to long would be undefined.
    if (!(seconds >= 0)) seconds = 0;
    long whole = long(seconds);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%04.1f", whole / 60,
                      seconds - double(whole / 60 * 60));
    return text;
}

} // namespace

ProgressFigures FiguresOf(const ProgressRange& r, double written, double bytePosition) {
    ProgressFigures f;
    // A positive duration settles both figures from the output alone: 2.5 s written of 10 s is
    // 0.25.
    if (r.duration && *r.duration > 0) {
        f.total = *r.duration;
        f.fraction = written / *r.duration;
        return f;
    }
    if (r.streamTotal) f.total = std::max(0.0, *r.streamTotal - r.start);
    // An end at or before the start leaves the fraction unset and avoids dividing by zero.
    if (r.endByte && *r.endByte > r.startByte)
        f.fraction = std::max(0.0, bytePosition - r.startByte) / (*r.endByte - r.startByte);
    return f;
}

Progress::Progress(bool wanted)
    : enabled_(wanted && ZAV_ISATTY(ZAV_FILENO(stderr))),
      started_(std::chrono::steady_clock::now()), lastDrawn_(started_) {}

void Progress::Update(std::optional<double> fraction, double position, std::optional<double> total,
                      double decoded) {
    if (!enabled_) return;
    auto now = std::chrono::steady_clock::now();
    // With no line up, the first draw does not wait out the 200 ms.
    if (shown_ && now - lastDrawn_ < std::chrono::milliseconds(200)) return;
    lastDrawn_ = now;
    double elapsed = std::chrono::duration<double>(now - started_).count();
    std::string line = "\r";
    char part[64];
    if (fraction) {
        // The fraction may pass 1, so the percentage is capped here.
        std::snprintf(part, sizeof part, "%3d%%  ", int(std::fmin(100.0, *fraction * 100.0)));
        line += part;
    }
    line += Clock(position);
    if (total) line += " / " + Clock(*total);
    if (elapsed > 0.05) {
        std::snprintf(part, sizeof part, "  %.1fx", decoded / elapsed);
        line += part;
    }
    // Spaces cover the tail of a slightly longer previous line.
    line += "   ";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    shown_ = true;
}

void Progress::Clear() {
    if (!shown_) return;
    std::fputs("\r                                                  \r", stderr);
    std::fflush(stderr);
    shown_ = false;
}

} // namespace zavdecode
