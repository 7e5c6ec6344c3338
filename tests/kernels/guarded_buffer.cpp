// SPDX-License-Identifier: BSD-2-Clause
#include "tests/kernels/guarded_buffer.h"
#include "tests/support/address_sanitizer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Guard bytes on the open side of the buffer, at least.
constexpr size_t kGuardBytes = 64;

size_t PageSize() {
#if defined(_WIN32)
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return size_t(sysconf(_SC_PAGESIZE));
#endif
}

// The guard bytes' pattern for size bytes between the fences: varies, so
// that a kernel storing a constant or a copy of its neighbours' bytes still
// changes some.
const uint8_t* GuardPattern(size_t size) {
    static std::vector<uint8_t> pattern;
    for (size_t i = pattern.size(); i < size; i++) pattern.push_back(uint8_t(0xA5 ^ (i * 29)));
    return pattern.data();
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "guarded buffer: %s failed\n", what);
    std::abort();
}

// Mappings of buffers gone, kept for the next buffers of their size: the
// tests make hundreds of thousands of buffers, and mapping each afresh
// would take most of their time.
struct SpareMapping {
    uint8_t* mapping;
    size_t size;
};
std::vector<SpareMapping>& Spares() {
    static std::vector<SpareMapping> spares;
    return spares;
}
constexpr size_t kMaxSpares = 64;

// A fence page, usable pages and a fence page.
uint8_t* MapFenced(size_t size, size_t page) {
    std::vector<SpareMapping>& spares = Spares();
    for (size_t i = 0; i < spares.size(); i++) {
        if (spares[i].size != size) continue;
        uint8_t* mapping = spares[i].mapping;
        spares.erase(spares.begin() + long(i));
        return mapping;
    }
    const size_t usable = size - 2 * page;
#if defined(_WIN32)
    void* mapped = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
    if (!mapped) Fail("VirtualAlloc");
    uint8_t* mapping = static_cast<uint8_t*>(mapped);
    if (!VirtualAlloc(mapping + page, usable, MEM_COMMIT, PAGE_READWRITE)) Fail("VirtualAlloc");
#else
    void* mapped = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) Fail("mmap");
    uint8_t* mapping = static_cast<uint8_t*>(mapped);
    if (mprotect(mapping + page, usable, PROT_READ | PROT_WRITE) != 0) Fail("mprotect");
#endif
    return mapping;
}

void Unmap(uint8_t* mapping, size_t size) {
    std::vector<SpareMapping>& spares = Spares();
    if (spares.size() < kMaxSpares) {
        spares.push_back({mapping, size});
        return;
    }
#if defined(_WIN32)
    (void)size;
    VirtualFree(mapping, 0, MEM_RELEASE);
#else
    munmap(mapping, size);
#endif
}

#if !defined(_WIN32) && !ZAV_TEST_ADDRESS_SANITIZER
// A fault at a fence ends the test binary; say what it means before it does
// (AddressSanitizer builds report faults themselves, with the stack).
void ReportFault(int signal) {
    static const char kMessage[] = "\nfault: a kernel read or wrote outside its buffer (a fence "
                                   "page of tests/kernels/guarded_buffer.h)\n";
    ssize_t written = write(2, kMessage, sizeof kMessage - 1);
    (void)written;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

[[maybe_unused]] const bool kFaultReporter = [] {
    std::signal(SIGSEGV, ReportFault);
    std::signal(SIGBUS, ReportFault);
    return true;
}();
#endif

} // namespace

const char* PlacementName(Placement placement) {
    return placement == Placement::AtLowerFence ? "at the lower fence" : "at the upper fence";
}

GuardedBytes::GuardedBytes(std::string name, size_t bytes, size_t alignment, Placement placement,
                           size_t offset)
    : name_(std::move(name)), size_(bytes) {
    const size_t page = PageSize();
    usableSize_ = (bytes + offset + alignment + kGuardBytes + page - 1) / page * page;
    mappingSize_ = usableSize_ + 2 * page;
    mapping_ = MapFenced(mappingSize_, page);
    usable_ = mapping_ + page;
    if (placement == Placement::AtLowerFence) {
        data_ = usable_ + offset;
    } else {
        // As close to the upper fence as the alignment allows.
        const uintptr_t end = uintptr_t(usable_ + usableSize_);
        data_ = reinterpret_cast<uint8_t*>((end - bytes) / alignment * alignment);
    }
    Poison(false); // a spare mapping comes poisoned as its last buffer left it
    std::memcpy(usable_, GuardPattern(usableSize_), usableSize_);
    Poison(true);
}

GuardedBytes::~GuardedBytes() {
    EXPECT_TRUE(GuardsIntact()) << name_ << ": a guard byte beside the buffer was overwritten";
    Poison(false);
    Unmap(mapping_, mappingSize_);
}

bool GuardedBytes::GuardsIntact() const {
    Poison(false);
    const uint8_t* pattern = GuardPattern(usableSize_);
    const size_t before = size_t(data_ - usable_), after = before + size_;
    const bool intact = std::memcmp(usable_, pattern, before) == 0 &&
                        std::memcmp(data_ + size_, pattern + after, usableSize_ - after) == 0;
    Poison(true);
    return intact;
}

void GuardedBytes::Poison(bool poisoned) const {
#if ZAV_TEST_ADDRESS_SANITIZER
    uint8_t* end = usable_ + usableSize_;
    if (poisoned) {
        ASAN_POISON_MEMORY_REGION(usable_, size_t(data_ - usable_));
        ASAN_POISON_MEMORY_REGION(data_ + size_, size_t(end - (data_ + size_)));
    } else {
        ASAN_UNPOISON_MEMORY_REGION(usable_, usableSize_);
    }
#else
    (void)poisoned;
#endif
}
