// SPDX-License-Identifier: BSD-2-Clause
// Buffers for kernel calls that hold exactly the elements a kernel may touch,
// fenced on both sides, as checkasm fences dav1d's kernels:
//   - the buffer lies against an inaccessible page on one side, so that any
//     read or write past that end faults, with or without sanitizers;
//   - on the other side, and in any alignment gap, guard bytes of a known
//     pattern, which the destructor checks (a write there fails the test)
//     and which AddressSanitizer builds mark unaddressable (a read there
//     fails too).
// A test runs each case with the buffers against the lower fence and again
// against the upper one (kPlacements), so that both ends of every buffer sit
// at a fault in one of the runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

enum class Placement { AtLowerFence, AtUpperFence };
constexpr Placement kPlacements[] = {Placement::AtLowerFence, Placement::AtUpperFence};
const char* PlacementName(Placement placement);

// The untyped buffer: its bytes, the fence pages and guard bytes around them.
class GuardedBytes {
  public:
    // name appears in the failure a broken guard reports. At the lower fence
    // the data may start `offset` bytes after it (guard bytes between), to
    // try kernels on unaligned data; at the upper fence it always ends there
    // (or alignment allows).
    GuardedBytes(std::string name, size_t bytes, size_t alignment, Placement placement,
                 size_t offset = 0);
    ~GuardedBytes(); // reports a broken guard as a test failure
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    uint8_t* bytes() const { return data_; }
    size_t size() const { return size_; }
    // True while every guard byte holds its pattern.
    bool GuardsIntact() const;

  private:
    void Poison(bool poisoned) const;

    std::string name_;
    uint8_t* mapping_ = nullptr; // fence page, usable pages, fence page
    size_t mappingSize_ = 0;
    uint8_t* usable_ = nullptr; // between the fences
    size_t usableSize_ = 0;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

template <class T> class Guarded : public GuardedBytes {
  public:
    Guarded(std::string name, size_t count, Placement placement, size_t alignment = alignof(T),
            size_t offset = 0)
        : GuardedBytes(std::move(name), count * sizeof(T), alignment, placement, offset),
          count_(count) {}
    // A copy of values.
    Guarded(std::string name, const std::vector<T>& values, Placement placement,
            size_t alignment = alignof(T), size_t offset = 0)
        : Guarded(std::move(name), values.size(), placement, alignment, offset) {
        if (count_) std::memcpy(data(), values.data(), count_ * sizeof(T));
    }
    T* data() const { return reinterpret_cast<T*>(bytes()); }
    size_t count() const { return count_; }
    T& operator[](size_t i) const { return data()[i]; }
    T* begin() const { return data(); }
    T* end() const { return data() + count_; }
    std::vector<T> values() const { return std::vector<T>(begin(), end()); }
    void Fill(const T& value) const {
        for (T& v : *this) v = value;
    }

  private:
    size_t count_;
};
