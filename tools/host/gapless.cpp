// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/gapless.h"

#include <algorithm>

namespace zavhost {

// Turns the frame count, delay and padding of information frames into cuts in the decoded audio.
// PlanPart makes the plan of one part, which GaplessTimeline applies block by block while
// decoding, and which LocateOutputSample applies to the frame index to find the frame for an
// output sample. Both must cut alike, or a seek would land at a wrong position. In the timeline,
// each new part first closes the one before, so held padding is dropped or passed on under the old
// plan; after a seek, Resume has to set the position before the next block.
PartPlan PlanPart(int samplesPerFrame, const InfoFrame& info) {
    const uint64_t spf = uint64_t(samplesPerFrame);
    PartPlan plan;
    if (info.frames) plan.frames = *info.frames;
    if (info.hasEncoderTag) {
        // The delay is a 12-bit number, so it never takes more than a few
        // frames, whatever the count says.
        plan.trimsEncoderDelay = true;
        plan.skip = uint64_t(info.encoderDelay) + kDecoderDelay;
    }
    if (plan.frames) {
        uint64_t all = *plan.frames * spf;
        if (!info.hasEncoderTag) {
            plan.samples = all;
        } else {
            // Example with 1152 samples a frame, 100 frames, delay 576 and padding 1000: all is
            // 115200, skip 1105 and samples 113624. The second bound matters when the padding is
            // below the decoder delay: with padding 100 only the 114095 samples after skip exist.
            uint64_t trimmed = uint64_t(info.encoderDelay) + uint64_t(info.encoderPadding);
            // Padding that does not fit the count is not gapless information.
            if (trimmed < all)
                plan.samples = std::min(all - trimmed, all - std::min(all, plan.skip));
        }
    }
    return plan;
}

// The exact length holds only for the counted number of frames; otherwise just the delay is cut. A
// part of 90 frames with skip 1105 gives 103680 - 1105 = 102575, and a part shorter than its skip
// gives 0 rather than wrapping.
uint64_t PartSamples(int samplesPerFrame, const std::optional<PartPlan>& plan, uint64_t frames) {
    uint64_t all = frames * uint64_t(samplesPerFrame);
    if (!plan) return all;
    if (plan->samples && plan->frames && *plan->frames == frames) return *plan->samples;
    return all - std::min(all, plan->skip);
}

OutputLocation LocateOutputSample(FrameIndex& index, int samplesPerFrame, uint64_t sample,
                                  const std::optional<InfoFrame>& firstInfo, bool gapless) {
    const uint64_t spf = uint64_t(samplesPerFrame);
    OutputLocation at;
    if (!gapless) {
        at.frame = sample / spf;
        at.beyondEnd = !index.FrameStart(at.frame);
        return at;
    }
    if (firstInfo) {
        at.plan = PlanPart(samplesPerFrame, *firstInfo);
        at.partFirstFrame = 1;
    }
    for (;;) {
        const uint64_t own = at.partFirstFrame == 0 ? 0 : at.partFirstFrame - 1;
        const uint64_t skip = at.plan ? at.plan->skip : 0;
        // Does not wrap: partOutputStart only grows by the length of parts that end at or before
        // the sample.
        const uint64_t into = sample - at.partOutputStart; // audio samples into the part
        // Past its counted length a part goes on only if the stream says so.
        uint64_t frame = at.partFirstFrame + (into + skip) / spf;
        bool pastCount = at.plan && at.plan->samples && into >= *at.plan->samples;
        if (pastCount) {
            // The frame just after the counted ones. An information frame exactly there confirms
            // the count, so the sample lies beyond the cut padding, in the next part or later.
            uint64_t counted = at.partFirstFrame + *at.plan->frames;
            const FrameIndex::InformationFrame* next = index.InformationFrameBetween(own, counted);
            if (next && next->frame == counted) {
                at.partOutputStart += *at.plan->samples;
                at.plan = PlanPart(samplesPerFrame, next->info);
                at.partFirstFrame = counted + 1;
                continue;
            }
            if (!next && !index.FrameStart(counted)) {
                // The stream ends with its count: the sample is beyond the end.
                at.beyondEnd = true;
                return at;
            }
        }
        // The search leaves out own, or the part would find its own information frame again and
        // the loop would not advance.
        const FrameIndex::InformationFrame* next = index.InformationFrameBetween(own, frame);
        if (next) {
            // The part ends there, before the sample.
            uint64_t frames = next->frame - at.partFirstFrame;
            at.partOutputStart += PartSamples(samplesPerFrame, at.plan, frames);
            at.plan = PlanPart(samplesPerFrame, next->info);
            at.partFirstFrame = next->frame + 1;
            continue;
        }
        at.frame = frame;
        at.beyondEnd = !index.FrameStart(frame);
        return at;
    }
}

// Sees the changes the index has met so far, which is enough after LocateOutputSample: it has
// walked to the frame, or to the end of the stream for a location beyond it.
bool FormatChangesBy(FrameIndex& index, const OutputLocation& at) {
    for (const FrameIndex::FormatChange& change : index.Formats())
        if (change.frame > 0 && (change.frame <= at.frame || at.beyondEnd)) return true;
    return false;
}

GaplessTimeline::GaplessTimeline(int samplesPerFrame, Sink sink)
    : spf_(uint64_t(samplesPerFrame)), sink_(std::move(sink)) {}

bool GaplessTimeline::AtCount() const {
    return plan_ && plan_->frames && partPosition_ == *plan_->frames * spf_;
}

void GaplessTimeline::Emit(const int16_t* samples, uint64_t frames, int channels, int rate) {
    if (frames == 0) return;
    uint64_t position = outputPosition_;
    outputPosition_ += frames;
    sink_(samples, frames, channels, rate, position);
}

void GaplessTimeline::CloseHeld(bool partEndsAtItsCount) {
    if (!partEndsAtItsCount)
        for (const Held& h : held_)
            Emit(h.samples.data(), h.samples.size() / size_t(h.channels), h.channels, h.rate);
    held_.clear();
}

void GaplessTimeline::EndPart(const char* how) {
    bool exact = AtCount();
    // An overrun was already counted and noted in AudioBlock.
    if (plan_ && plan_->frames && !exact && !overrun_) {
        ++disagreements_;
        if (note)
            note("the information frame counts " + std::to_string(*plan_->frames) + " frames, " +
                 how + " " + std::to_string(partPosition_ / spf_) + "; every frame is kept");
    }
    CloseHeld(exact);
}

void GaplessTimeline::InformationBlock(const InfoFrame& info, int samplesPerFrame) {
    // Must come first: it judges the old part by the old plan, position and frame size.
    EndPart("the part has");
    if (samplesPerFrame > 0) spf_ = uint64_t(samplesPerFrame);
    plan_ = PlanPart(int(spf_), info);
    partPosition_ = 0;
    overrun_ = false;
    ++parts_;
    if (note && parts_ > 1) {
        std::string text = "part " + std::to_string(parts_) + ": " + info.KindName() + " header";
        if (info.frames) text += ", " + std::to_string(*info.frames) + " frames";
        if (info.hasEncoderTag)
            text += ", " + info.encoder + " delay " + std::to_string(info.encoderDelay) +
                    " padding " + std::to_string(info.encoderPadding);
        note(text);
    }
}

void GaplessTimeline::PlainPart(int samplesPerFrame) {
    EndPart("the part has");
    spf_ = uint64_t(samplesPerFrame);
    plan_.reset();
    partPosition_ = 0;
    overrun_ = false;
}

void GaplessTimeline::AudioBlock(const int16_t* samples, uint64_t frames, int channels, int rate) {
    const uint64_t from = partPosition_, to = partPosition_ + frames;
    if (!plan_) {
        partPosition_ = to;
        Emit(samples, frames, channels, rate);
        return;
    }
    if (!overrun_ && plan_->frames && from >= *plan_->frames * spf_) {
        // More frames than counted: the stream wins, the held padding is audio.
        overrun_ = true;
        ++disagreements_;
        if (note)
            note("the information frame counts " + std::to_string(*plan_->frames) +
                 " frames, the stream has more; every frame is kept");
        // Passed on before this block, to keep the output in order.
        CloseHeld(false);
    }
    partPosition_ = to;
    uint64_t begin = std::max(from, plan_->skip);
    uint64_t end = to;
    // With skip 1105 and 113624 samples, the block from 114048 to 115200 ends at 114729: 681
    // samples go out and 471 are held.
    if (plan_->samples && !overrun_) end = std::min(to, plan_->skip + *plan_->samples);
    const size_t ch = size_t(channels);
    // Held first: the sink may write over the block it is given.
    uint64_t heldFrom = std::max(begin, end);
    if (to > heldFrom)
        held_.push_back(
            {channels, rate,
             std::vector<int16_t>(samples + (heldFrom - from) * ch, samples + frames * ch)});
    if (end > begin) Emit(samples + (begin - from) * ch, end - begin, channels, rate);
}

void GaplessTimeline::End() {
    EndPart("the stream ends after");
}

void GaplessTimeline::Resume(const std::optional<PartPlan>& plan, uint64_t partPosition,
                             uint64_t outputPosition) {
    held_.clear();
    plan_ = plan;
    partPosition_ = partPosition;
    outputPosition_ = outputPosition;
    // Exactly at the count is not yet an overrun, since the part may end there; the next audio
    // block decides.
    overrun_ = plan && plan->frames && partPosition > *plan->frames * spf_;
}

} // namespace zavhost
