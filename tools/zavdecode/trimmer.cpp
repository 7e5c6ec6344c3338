// SPDX-License-Identifier: BSD-2-Clause
#include "tools/zavdecode/trimmer.h"

#include <algorithm>
#include <cmath>

namespace zavdecode {
namespace {

// A ratio of exactly 1 bypasses the double, so counts beyond 2^53 stay exact. Otherwise the result
// is rounded to the nearest frame: 1000 frames at 0.5 give 500, 1001 give 501.
uint64_t Scale(uint64_t frames, double ratio) {
    return ratio == 1.0 ? frames : uint64_t(std::llround(double(frames) * ratio));
}

} // namespace

Trimmer::Trimmer(uint64_t begin, uint64_t end, double ratio, std::optional<uint64_t> maxOutput)
    : begin_(begin), end_(end), ratio_(ratio), maxOutput_(maxOutput) {}

Trimmer::Span Trimmer::Take(uint64_t inFrames, uint64_t outFrames) {
    if (!mapped_) {
        // The first block taken is the origin of the output count.
        mapped_ = true;
        uint64_t origin = origin_ = position_;
        outBegin_ = begin_ > origin ? Scale(begin_ - origin, ratio_) : 0;
        // kNoEnd has to pass through unscaled to stay recognisable. An end at or before the origin
        // gives 0, an empty window.
        outEnd_ = end_ == kNoEnd ? kNoEnd : end_ > origin ? Scale(end_ - origin, ratio_) : 0;
        if (maxOutput_) outEnd_ = std::min(outEnd_, outBegin_ + *maxOutput_);
        outPosition_ = 0;
    }
    Span span;
    uint64_t from = std::max(outPosition_, outBegin_);
    uint64_t to = std::min(outPosition_ + outFrames, outEnd_);
    // The test also keeps the unsigned subtractions below from wrapping when the block misses the
    // window.
    if (to > from) {
        span.first = from - outPosition_;
        span.count = to - from;
    }
    outPosition_ += outFrames;
    position_ += inFrames;
    written_ += span.count;
    return span;
}

uint64_t Trimmer::Shortfall() const {
    if (!mapped_ || ratio_ == 1.0) return 0;
    // At ratio 2, 1000 input frames owe 2000; if Take has seen 1999, one is missing. The window's
    // end caps the debt.
    uint64_t owed = std::min(outEnd_, Scale(position_ - origin_, ratio_));
    uint64_t reached = std::max(outPosition_, outBegin_);
    uint64_t missing = owed > reached ? owed - reached : 0;
    // More than a few frames would not be the interpolation's end.
    return std::min<uint64_t>(missing, 8);
}

bool Trimmer::Done() const {
    if (end_ != kNoEnd && position_ >= end_) return true;
    return mapped_ && outPosition_ >= outEnd_;
}

} // namespace zavdecode
