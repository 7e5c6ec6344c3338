// SPDX-License-Identifier: BSD-2-Clause
// Each set is a sorted array of addresses behind a sequence lock. Writers
// (creation and destruction, rare) take a mutex, make the sequence odd,
// change the array and make the sequence even again. Readers (every exported
// call) search the array without a lock and search again when the sequence
// shows that it changed under them; a search that runs into a change may see
// anything, so it only ever stays within the array it started on and its
// answer is thrown away. An array that has been outgrown is kept, never
// freed: a reader may still be searching it.
//
// The ordering comes from the accesses themselves, not from fences: writers
// store every value with release, readers load every value with acquire, so
// a reader that sees any value of a change also sees the odd sequence that
// came before it, and its second look at the sequence cannot move ahead of
// its searching. On x86 these are plain moves.
#include "audio/interface/stream_registry.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>

namespace {

using Slot = std::atomic<uintptr_t>;

struct Entries {
    Slot* slots;
    size_t capacity;
    const Entries* outgrown; // the array this one replaced, kept for readers still in it
};

constexpr size_t kInitialCapacity = 64;

// One set of addresses. Constant-initialised, so that it is ready before any
// code of the process runs.
struct Registry {
    Slot initialSlots[kInitialCapacity] = {};
    Entries initial{initialSlots, kInitialCapacity, nullptr};
    std::atomic<Entries*> entries{&initial};
    std::atomic<size_t> count{0};
    std::atomic<uint32_t> sequence{0};
    std::mutex writer;
};

Registry g_streams, g_frames;

// The first index whose address is not below key.
size_t LowerBound(const Slot* slots, size_t count, uintptr_t key) {
    size_t low = 0, high = count;
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (slots[mid].load(std::memory_order_acquire) < key)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

void BeginChange(Registry& r) {
    r.sequence.store(r.sequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void EndChange(Registry& r) {
    r.sequence.store(r.sequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

// A copy of the array with twice the room, or null without memory.
Entries* Grow(const Entries* from, size_t count) {
    const size_t capacity = 2 * from->capacity;
    Slot* slots = new (std::nothrow) Slot[capacity]();
    Entries* grown = slots ? new (std::nothrow) Entries{slots, capacity, from} : nullptr;
    if (!grown) {
        delete[] slots;
        return nullptr;
    }
    for (size_t i = 0; i < count; i++)
        slots[i].store(from->slots[i].load(std::memory_order_relaxed), std::memory_order_release);
    return grown;
}

// Where key is or would go, as the writers see the array (under the writer
// mutex).
struct Place {
    Entries* entries;
    size_t count;
    size_t at;
    bool present;
};

Place Locate(const Registry& r, uintptr_t key) {
    Place p;
    p.entries = r.entries.load(std::memory_order_relaxed);
    p.count = r.count.load(std::memory_order_relaxed);
    p.at = LowerBound(p.entries->slots, p.count, key);
    p.present = p.at < p.count && p.entries->slots[p.at].load(std::memory_order_relaxed) == key;
    return p;
}

bool Add(Registry& r, const void* address) {
    const uintptr_t key = uintptr_t(address);
    std::lock_guard<std::mutex> lock(r.writer);
    const Place place = Locate(r, key);
    if (place.present) return true;
    Entries* entries = place.entries;
    const size_t count = place.count, at = place.at;
    if (count == entries->capacity) {
        entries = Grow(entries, count);
        if (!entries) return false;
    }
    BeginChange(r);
    r.entries.store(entries, std::memory_order_release);
    for (size_t i = count; i > at; i--)
        entries->slots[i].store(entries->slots[i - 1].load(std::memory_order_relaxed),
                                std::memory_order_release);
    entries->slots[at].store(key, std::memory_order_release);
    r.count.store(count + 1, std::memory_order_release);
    EndChange(r);
    return true;
}

bool Remove(Registry& r, const void* address) {
    std::lock_guard<std::mutex> lock(r.writer);
    const Place place = Locate(r, uintptr_t(address));
    if (!place.present) return false;
    Entries* entries = place.entries;
    const size_t count = place.count, at = place.at;
    BeginChange(r);
    for (size_t i = at; i + 1 < count; i++)
        entries->slots[i].store(entries->slots[i + 1].load(std::memory_order_relaxed),
                                std::memory_order_release);
    entries->slots[count - 1].store(0, std::memory_order_release);
    r.count.store(count - 1, std::memory_order_release);
    EndChange(r);
    return true;
}

bool Contains(const Registry& r, const void* address) {
    const uintptr_t key = uintptr_t(address);
    for (;;) {
        const uint32_t before = r.sequence.load(std::memory_order_acquire);
        if (before & 1) { // a change is under way, a short one: one array shift
            std::this_thread::yield();
            continue;
        }
        const Entries* entries = r.entries.load(std::memory_order_acquire);
        size_t count = r.count.load(std::memory_order_acquire);
        if (count > entries->capacity) count = entries->capacity; // seen mid-change
        const size_t at = LowerBound(entries->slots, count, key);
        const bool found = at < count && entries->slots[at].load(std::memory_order_acquire) == key;
        if (r.sequence.load(std::memory_order_relaxed) == before) return found;
    }
}

size_t Count(Registry& r) {
    std::lock_guard<std::mutex> lock(r.writer);
    return r.count.load(std::memory_order_relaxed);
}

} // namespace

bool RegisterStream(const void* stream) {
    return Add(g_streams, stream);
}

void UnregisterStream(const void* stream) {
    Remove(g_streams, stream);
}

bool IsRegisteredStream(const void* stream) {
    return Contains(g_streams, stream);
}

size_t RegisteredStreamCount() {
    return Count(g_streams);
}

bool RegisterFrame(const void* frame) {
    return Add(g_frames, frame);
}

bool UnregisterFrame(const void* frame) {
    return Remove(g_frames, frame);
}

size_t RegisteredFrameCount() {
    return Count(g_frames);
}
