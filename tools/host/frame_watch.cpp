// SPDX-License-Identifier: BSD-2-Clause
#include "tools/host/frame_watch.h"

#include <mutex>
#include <vector>

namespace zavhost {
namespace {

// The callback's user data is a 32-bit number: the watch's slot here.
std::mutex slotsMutex;
std::vector<FrameWatch*> slots;

FrameWatch* WatchIn(int32_t slot) {
    std::lock_guard<std::mutex> lock(slotsMutex);
    return slot >= 0 && size_t(slot) < slots.size() ? slots[size_t(slot)] : nullptr;
}

} // namespace

FrameWatch::FrameWatch(const ZavApi& api, AudioStream* stream, FileSource& source)
    : api_(api), stream_(stream), source_(source) {}

FrameWatch::~FrameWatch() {
    if (slot_ < 0) return;
    // Uninstalled before the slot is freed, since another watch may take the number and would then
    // get this stream's headers.
    api_.zavSetUserAudioCallback(stream_, nullptr, 0);
    std::lock_guard<std::mutex> lock(slotsMutex);
    slots[size_t(slot_)] = nullptr;
}

bool FrameWatch::Install() {
    {
        std::lock_guard<std::mutex> lock(slotsMutex);
        // Freed slots are reused but never erased, because erasing one would shift the numbers
        // that other callbacks hold.
        for (size_t i = 0; i < slots.size() && slot_ < 0; ++i)
            if (!slots[i]) slot_ = int(i);
        if (slot_ < 0) {
            slot_ = int(slots.size());
            slots.push_back(nullptr);
        }
        // Filled before the callback is set, so a notification that comes at once finds its watch.
        slots[size_t(slot_)] = this;
    }
    if (api_.zavSetUserAudioCallback(stream_, Notify, slot_) == 0) return true;
    std::lock_guard<std::mutex> lock(slotsMutex);
    slots[size_t(slot_)] = nullptr;
    slot_ = -1;
    return false;
}

int32_t ZAV_CALL FrameWatch::Notify(AudioNotification* notification) {
    if (notification->kind != ZAV_NOTIFY_HEADER) return 0;
    if (FrameWatch* watch = WatchIn(notification->userData)) watch->OnHeader(notification->header);
    return 0;
}

// The probe must be set before the time query and taken after it. The position lies just past the
// 4 header bytes, so 1044 gives offset 1040; of several headers in a call the last usable one
// stays.
void FrameWatch::OnHeader(const FrameHeader* header) {
    source_.ProbeNextTimeQuery();
    double ignored = 0;
    int32_t status = api_.zavGetTimeAudioPosition(stream_, &ignored);
    std::optional<uint64_t> at = source_.TakeProbedPosition();
    if (status != 0 || !at || *at < 4 || !header) return;
    last_ = AcceptedHeader{*at - 4, uint64_t(header->frameLength > 0 ? header->frameLength : 0),
                           header->protection == 0};
}

} // namespace zavhost
